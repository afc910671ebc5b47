// tavori.exe with a field that holds no number, under Wine: F8 says why on
// the status line at once and clicks nothing, whichever field it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32/utf16.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/synthetic_keys.h"
#include "tests/win32/support/tavori_exe_fixture.h"
#include "tests/win32/support/tavori_exe_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

using UnreadableSettingsExe = TavoriExeTest;

TEST_F(UnreadableSettingsExe, F8WithAnyFieldUnreadableSaysWhyAndClicksNothing) {
  ASSERT_NO_FATAL_FAILURE(record_both_targets());
  // Two quick rounds once the fields are good: a bad interval used to let the
  // first round click before the error.
  set_text_of(control(loop_count_field), L"2");
  set_text_of(control(step_delay_field), L"0");
  set_text_of(control(loop_delay_field), L"0");
  set_text_of(control(countdown_field), L"0");

  const struct {
    Control field;
    const wchar_t* bad;
    const wchar_t* good;
    const wchar_t* reason;
  } cases[] = {
      {loop_delay_field, L"abc", L"0", L"每轮间隔(秒)「abc」不是有效的数字。"},
      {loop_count_field, L"", L"2", L"循环次数为空，请填写数字。"},
      {step_delay_field, L"1e999", L"0", L"点击前延时(秒)「1e999」超出可用范围。"},
      {jitter_field, L"abc", L"0", L"随机抖动(像素)「abc」不是有效的数字。"},
      {countdown_field, L"", L"0", L"启动倒计时(秒)为空，请填写数字。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(to_utf8(c.reason));
    set_text_of(control(c.field), c.bad);
    ASSERT_TRUE(tap_key(VK_F8));
    const std::wstring shown = std::wstring(L"错误：") + c.reason;
    EXPECT_TRUE(pump_until([&] { return text_of(control(status_line)) == shown; }, 5s))
        << "status: " << to_utf8(text_of(control(status_line)));
    pump_for(1s);
    EXPECT_TRUE(other.presses().empty());
    set_text_of(control(c.field), c.good);
  }

  ASSERT_TRUE(tap_key(VK_F8));
  EXPECT_TRUE(pump_until([&] { return other.presses().size() >= 4; }, 10s))
      << "with every field good, the run clicks";
}

}  // namespace
}  // namespace tavori::win32::testing
