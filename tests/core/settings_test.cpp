#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "app/settings.h"

namespace tavori::testing {
namespace {

struct ReadCase {
  Setting setting;
  std::string text;
  std::variant<double, std::string> expected;  // a value, or the error message
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << setting_info(c.setting).caption << " \"" << c.text << "\"";
}

class SettingReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingReading, ReadsByTheRules) {
  const ReadCase& c = GetParam();
  SettingsStore store;
  store.set_text(c.setting, c.text);
  const auto read = [&]() -> double {
    return setting_info(c.setting).is_integer ? static_cast<double>(store.read_integer(c.setting))
                                              : store.read_seconds(c.setting);
  };
  if (const double* value = std::get_if<double>(&c.expected)) {
    const double got = read();
    EXPECT_EQ(got, *value);
    EXPECT_FALSE(std::signbit(got)) << "no negative zero reaches a wait";
  } else {
    try {
      read();
      ADD_FAILURE() << "read succeeded";
    } catch (const SettingError& error) {
      EXPECT_EQ(error.what(), std::get<std::string>(c.expected));
    }
  }
}

using S = Setting;
INSTANTIATE_TEST_SUITE_P(
    Values, SettingReading,
    ::testing::Values(
        // The lower bound, applied after the cut toward zero.
        ReadCase{S::loop_count, "0", 1.0}, ReadCase{S::loop_count, "-5", 1.0},
        ReadCase{S::loop_count, "-2.9", 1.0}, ReadCase{S::jitter_px, "-3", 0.0},
        ReadCase{S::step_delay, "-1", 0.0}, ReadCase{S::loop_delay, "-0", 0.0},
        ReadCase{S::countdown, "-0.5", 0.0}, ReadCase{S::loop_count, "2.9", 2.0},
        ReadCase{S::countdown, "0.9", 0.0},
        // Only the bottom is bounded: the spin range binds the arrows alone.
        ReadCase{S::countdown, "30", 30.0}, ReadCase{S::jitter_px, "80", 80.0},
        ReadCase{S::loop_count, "2147483647", 2147483647.0},
        ReadCase{S::loop_delay, "3600", 3600.0},
        // Forms of a plain number.
        ReadCase{S::loop_count, " 7 ", 7.0}, ReadCase{S::loop_count, "\t7\n", 7.0},
        ReadCase{S::loop_count, "\u30007\u3000", 7.0}, ReadCase{S::loop_count, "+3", 3.0},
        ReadCase{S::loop_count, "1e3", 1000.0}, ReadCase{S::step_delay, ".5", 0.5},
        ReadCase{S::step_delay, "5.", 5.0}, ReadCase{S::step_delay, "2.5E-1", 0.25},
        ReadCase{S::step_delay, "1e-400", 0.0},
        // Texts that are no number.
        ReadCase{S::loop_count, "", std::string("循环次数为空，请填写数字。")},
        ReadCase{S::loop_count, "   ", std::string("循环次数为空，请填写数字。")},
        ReadCase{S::loop_count, "abc", std::string("循环次数「abc」不是有效的数字。")},
        ReadCase{S::step_delay, "nan", std::string("点击前延时(秒)「nan」不是有效的数字。")},
        ReadCase{S::step_delay, "inf", std::string("点击前延时(秒)「inf」不是有效的数字。")},
        ReadCase{S::step_delay, "-infinity",
                 std::string("点击前延时(秒)「-infinity」不是有效的数字。")},
        ReadCase{S::jitter_px, "0x10", std::string("随机抖动(像素)「0x10」不是有效的数字。")},
        ReadCase{S::jitter_px, "１２", std::string("随机抖动(像素)「１２」不是有效的数字。")},
        ReadCase{S::loop_delay, "0,5", std::string("每轮间隔(秒)「0,5」不是有效的数字。")},
        ReadCase{S::loop_delay, "1 2", std::string("每轮间隔(秒)「1 2」不是有效的数字。")},
        ReadCase{S::countdown, ".", std::string("启动倒计时(秒)「.」不是有效的数字。")},
        ReadCase{S::countdown, "1e", std::string("启动倒计时(秒)「1e」不是有效的数字。")},
        ReadCase{S::countdown, "+-1", std::string("启动倒计时(秒)「+-1」不是有效的数字。")},
        ReadCase{S::loop_count, "3abcdefghijklmnopqrstuvwxyz",
                 std::string("循环次数「3abcdefghijklmnopqrstuvw…」不是有效的数字。")},
        // Values nothing can count or wait.
        ReadCase{S::step_delay, "1e999", std::string("点击前延时(秒)「1e999」超出可用范围。")},
        ReadCase{S::step_delay, "1e10", std::string("点击前延时(秒)「1e10」超出可用范围。")},
        ReadCase{S::loop_count, "99999999999999999999",
                 std::string("循环次数「99999999999999999999」超出可用范围。")},
        ReadCase{S::jitter_px, "2147483648",
                 std::string("随机抖动(像素)「2147483648」超出可用范围。")}));

TEST(SettingsStore, StartsWithTheDefaultsAndReadsTheTextOfTheMoment) {
  SettingsStore store;
  EXPECT_EQ(store.read_integer(Setting::loop_count), 1);
  EXPECT_EQ(store.read_seconds(Setting::step_delay), 0.3);
  EXPECT_EQ(store.read_seconds(Setting::loop_delay), 0.8);
  EXPECT_EQ(store.read_integer(Setting::jitter_px), 0);
  EXPECT_EQ(store.read_integer(Setting::countdown), 3);
  store.set_text(Setting::countdown, "7");
  EXPECT_EQ(store.read_integer(Setting::countdown), 7);
}

}  // namespace
}  // namespace tavori::testing
