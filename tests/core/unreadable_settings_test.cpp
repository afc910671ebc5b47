// A setting whose text is no number must stop a run before its first click:
// the user hears of it at once, and nothing in the other program is deleted.

#include <tuple>

#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// A bad text and how the program words it, after the setting's name.
struct BadText {
  const char* kind;
  const char* text;
  const char* complaint;
};

constexpr BadText bad_texts[] = {
    {"Letters", "abc", "「abc」不是有效的数字。"},
    {"Empty", "", "为空，请填写数字。"},
    {"Huge", "1e999", "「1e999」超出可用范围。"},
};

void PrintTo(const BadText& bad, std::ostream* out) {
  *out << '"' << bad.text << '"';
}

const char* setting_name(Setting setting) {
  switch (setting) {
    case Setting::loop_count:
      return "循环次数";
    case Setting::step_delay:
      return "点击前延时(秒)";
    case Setting::loop_delay:
      return "每轮间隔(秒)";
    case Setting::jitter_px:
      return "随机抖动(像素)";
    case Setting::countdown:
      break;
  }
  return "启动倒计时(秒)";
}

class UnreadableSetting : public AppTest,
                          public ::testing::WithParamInterface<std::tuple<Setting, BadText>> {
 protected:
  UnreadableSetting() {
    // One round: the run itself would never read the interval.
    record_targets({10, 10}, {20, 20});
    type(setting(), std::get<1>(GetParam()).text);
  }

  Setting setting() const { return std::get<0>(GetParam()); }
  std::string reason() const {
    return std::string(setting_name(setting())) + std::get<1>(GetParam()).complaint;
  }
};

// The button and F8 alike, with the default countdown of three seconds: the
// reason at once on the status line and on stderr, no countdown, no worker,
// no wait and no move; the program stays ready for the next start.
TEST_P(UnreadableSetting, StartRefusesAtOnceWithoutCountdownOrClick) {
  for (const bool by_hotkey : {false, true}) {
    SCOPED_TRACE(by_hotkey ? "F8" : "开始(F8)");
    statuses.clear();
    ::testing::internal::CaptureStderr();
    if (by_hotkey) {
      hook->press(Key::f8);
      toolkit.pump();
    } else {
      window.click("开始(F8)");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tavori: " + reason() + "\n");
    EXPECT_EQ(status(), "错误：" + reason());
    EXPECT_EQ(statuses, Strings(statuses.size(), "错误：" + reason())) << "no countdown began";
    EXPECT_TRUE(window.dialogs.empty());
    EXPECT_TRUE(is_idle());
    EXPECT_FALSE(inside().running());
    EXPECT_FALSE(inside().worker_held());
    toolkit.advance(5s);
    toolkit.pump();
    EXPECT_TRUE(mouse->actions().empty());
    EXPECT_TRUE(wait->asked().empty());
  }
  type(setting(), setting_info(setting()).default_text);
  type(Setting::countdown, "0");
  window.click("开始(F8)");
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks().size(), 2u) << "mended, the field lets the run go";
}

// The test round reads the two settings it uses before it moves; the others
// are no business of it.
TEST_P(UnreadableSetting, TestRoundFailsBeforeMovingOnlyOnTheSettingsItUses) {
  window.click("测试单轮");
  ASSERT_EQ(window.dialogs.size(), 1u);
  const bool used = setting() == Setting::step_delay || setting() == Setting::jitter_px;
  if (used) {
    EXPECT_EQ(window.dialogs[0].kind, MessageKind::error);
    EXPECT_EQ(window.dialogs[0].title, "错误");
    EXPECT_EQ(window.dialogs[0].text, reason());
    EXPECT_TRUE(log->entries().empty());
  } else {
    EXPECT_EQ(window.dialogs[0].title, "测试完成");
    EXPECT_EQ(mouse->clicks().size(), 2u);
  }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Setting, BadText>>& test_case) {
  constexpr const char* fields[] = {"LoopCount", "StepDelay", "LoopDelay", "Jitter", "Countdown"};
  const auto& [setting, bad] = test_case.param;
  return std::string(fields[static_cast<int>(setting)]) + bad.kind;
}

INSTANTIATE_TEST_SUITE_P(EveryFieldAndKind, UnreadableSetting,
                         ::testing::Combine(::testing::ValuesIn(all_settings),
                                            ::testing::ValuesIn(bad_texts)),
                         case_name);

// Integer settings hold what an int holds; more is refused before the run too.
TEST_F(AppTest, AnIntegerBeyondItsRangeIsRefusedBeforeTheCountdown) {
  record_targets({10, 10}, {20, 20});
  type(Setting::jitter_px, "1e10");
  window.click("开始(F8)");
  EXPECT_EQ(status(), "错误：随机抖动(像素)「1e10」超出可用范围。");
  EXPECT_TRUE(is_idle());
}

// An edit made while the countdown runs is read when it ends, before the
// worker starts: with one round the interval would otherwise never be read,
// and with more the first round would click before the error.
TEST_F(AppTest, AFieldBrokenDuringTheCountdownStopsTheRunBeforeItsFirstClick) {
  record_targets({10, 10}, {20, 20});
  type(Setting::countdown, "2");
  window.click("开始(F8)");
  toolkit.advance(1s);
  type(Setting::loop_delay, "abc");
  ::testing::internal::CaptureStderr();
  toolkit.advance(1s);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tavori: 每轮间隔(秒)「abc」不是有效的数字。\n");
  toolkit.pump();
  EXPECT_EQ(status(), "错误：每轮间隔(秒)「abc」不是有效的数字。");
  EXPECT_TRUE(is_idle());
  EXPECT_FALSE(inside().worker_held());
  EXPECT_TRUE(mouse->actions().empty());

  type(Setting::loop_delay, "0.8");
  window.click("开始(F8)");  // heard again
  EXPECT_EQ(status(), "倒计时 2 秒…");
}

}  // namespace
}  // namespace tavori::testing
