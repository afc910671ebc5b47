// Fields that hold no number, typed as a user would, on a private desktop
// (TavoriDesktop): F8 must say why at once and click nothing, whichever
// field it is.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <string>

#include "tests/support/tavori_desktop.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;

TEST(UnreadableSettingsTest, F8WithAnyFieldUnreadableSaysWhyAndClicksNothing) {
  TavoriDesktop desktop;
  ClickLogger& other = desktop.show_other_application();
  desktop.start_tavori(TAVORI_PATH);
  desktop.record_targets();
  // Two quick rounds, once the fields are good: a bad interval used to let
  // the first round click before the error.
  desktop.set_fields({{Field::loop_count, "2"},
                      {Field::step_delay, "0"},
                      {Field::loop_delay, "0"},
                      {Field::countdown, "0"}});

  const struct {
    Field field;
    const char* bad;
    const char* good;
    const char* reason;
  } cases[] = {
      {Field::loop_delay, "abc", "0", "每轮间隔(秒)「abc」不是有效的数字。"},
      {Field::loop_count, "", "2", "循环次数为空，请填写数字。"},
      {Field::step_delay, "1e999", "0", "点击前延时(秒)「1e999」超出可用范围。"},
      {Field::jitter, "abc", "0", "随机抖动(像素)「abc」不是有效的数字。"},
      {Field::countdown, "", "0", "启动倒计时(秒)为空，请填写数字。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    desktop.set_fields({{c.field, c.bad}});
    desktop.press_key(XK_F8);
    EXPECT_EQ(desktop.tavori().read_line_holding(c.reason, 5s), std::string("tavori: ") + c.reason);
    EXPECT_EQ(other.presses(1, 1s).size(), 0u);
    desktop.set_fields({{c.field, c.good}});
  }

  desktop.press_key(XK_F8);
  EXPECT_EQ(other.presses(5, 3s).size(), 4u) << "with every field good, the run clicks";
}

}  // namespace
}  // namespace tavori::testing
