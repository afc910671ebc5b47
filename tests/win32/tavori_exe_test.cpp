// The real tavori.exe in its own process, driven as a user would drive it:
// the pointer over another program's window (a click log in this test's
// process), F6 to F9 pressed through SendInput, fields filled in through the
// Win32 API. Its window is read back control by control.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/synthetic_keys.h"
#include "tests/win32/support/tavori_exe_fixture.h"
#include "tests/win32/support/tavori_exe_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TavoriExe : public TavoriExeTest {
 protected:
  std::vector<POINT> pressed_points() const {
    std::vector<POINT> points;
    for (const auto& press : other.presses()) {
      EXPECT_EQ(press.button, ClickLogWindow::Button::primary);
      points.push_back(press.screen);
    }
    return points;
  }
};

// Handles messages until `moment`, as a user waits for it.
void pump_until_moment(Clock::time_point moment) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now());
  if (left > 0ms) {
    pump_for(left);
  }
}

void expect_points(const std::vector<POINT>& pressed, const std::vector<POINT>& expected) {
  ASSERT_EQ(pressed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pressed[i].x, expected[i].x) << "click " << i;
    EXPECT_EQ(pressed[i].y, expected[i].y) << "click " << i;
  }
}

TEST_F(TavoriExe, ShowsItsFixedWindowWithEveryControlAndText) {
  EXPECT_EQ(text_of(window), L"Tavori  " TAVORI_PUBLISHER_URL_WIDE);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, MulDiv(520, GetDpiForWindow(window), 96));
  EXPECT_EQ(client.bottom, MulDiv(470, GetDpiForWindow(window), 96));
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);

  const struct {
    Control control;
    const wchar_t* class_name;
    const wchar_t* text;
  } expected[] = {
      {targets_box, L"Button", L"坐标记录"},
      {delete_caption, L"Static", L"删除按钮坐标："},
      {delete_value, L"Static", L"未记录"},
      {delete_record, L"Button", L"记录(F6)"},
      {confirm_caption, L"Static", L"确认按钮坐标："},
      {confirm_value, L"Static", L"未记录"},
      {confirm_record, L"Button", L"记录(F7)"},
      {settings_box, L"Button", L"执行设置"},
      {loop_count_caption, L"Static", L"循环次数："},
      {loop_count_field, L"Edit", L"1"},
      {loop_count_arrows, L"msctls_updown32", L""},
      {step_delay_caption, L"Static", L"点击前延时(秒)："},
      {step_delay_field, L"Edit", L"0.3"},
      {step_delay_arrows, L"msctls_updown32", L""},
      {loop_delay_caption, L"Static", L"每轮间隔(秒)："},
      {loop_delay_field, L"Edit", L"0.8"},
      {loop_delay_arrows, L"msctls_updown32", L""},
      {jitter_caption, L"Static", L"随机抖动(像素)："},
      {jitter_field, L"Edit", L"0"},
      {jitter_arrows, L"msctls_updown32", L""},
      {countdown_caption, L"Static", L"启动倒计时(秒)："},
      {countdown_field, L"Edit", L"3"},
      {countdown_arrows, L"msctls_updown32", L""},
      {actions_box, L"Button", L"操作"},
      {start_button, L"Button", L"开始(F8)"},
      {stop_button, L"Button", L"停止(F9)"},
      {test_button, L"Button", L"测试单轮"},
      {status_line, L"Static", L"状态：空闲"},
      {hint, L"Static",
       L"提示：\n• 将光标移动到目标按钮上，按 F6/F7 记录坐标。\n"
       L"• F8 开始，F9 停止；将鼠标移到屏幕角落可急停。\n• 若热键失效，请以管理员身份运行。"},
  };
  for (const auto& item : expected) {
    SCOPED_TRACE(::testing::Message() << "control " << item.control);
    EXPECT_EQ(class_of(control(item.control)), item.class_name);
    EXPECT_EQ(text_of(control(item.control)), item.text);
  }

  // Everything fits in the window.
  for (size_t i = 0; i < controls.size(); ++i) {
    RECT rect{};
    GetWindowRect(controls[i], &rect);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_LE(rect.right, client.right) << "control " << i;
    EXPECT_LE(rect.bottom, client.bottom) << "control " << i;
  }
}

TEST_F(TavoriExe, HotkeysRecordTargetsAndARunClicksThemInOrderAfterTheCountdown) {
  set_text_of(control(loop_count_field), L"2");
  set_text_of(control(step_delay_field), L"0.1");
  set_text_of(control(loop_delay_field), L"0.2");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  // The countdown keeps its default of three seconds.
  std::vector<std::pair<std::wstring, Clock::time_point>> statuses;
  const Clock::time_point pressed_f8 = Clock::now();
  ASSERT_TRUE(tap_key(VK_F8));
  Clock::time_point first_click{};
  ASSERT_TRUE(pump_until(
      [&] {
        const std::wstring status = text_of(control(status_line));
        if (statuses.empty() || statuses.back().first != status) {
          statuses.emplace_back(status, Clock::now());
        }
        if (first_click == Clock::time_point{} && !other.presses().empty()) {
          first_click = Clock::now();
        }
        return other.presses().size() >= 4 && status == L"状态：空闲";
      },
      30s));

  expect_points(pressed_points(), {delete_button, confirm_button, delete_button, confirm_button});
  std::vector<std::wstring> counted;
  for (const auto& [status, when] : statuses) {
    if (status.starts_with(L"倒计时 ") && status != L"倒计时 3 秒后开始…把窗口切到目标软件") {
      counted.push_back(status);
    }
  }
  EXPECT_EQ(counted,
            (std::vector<std::wstring>{L"倒计时 3 秒…", L"倒计时 2 秒…", L"倒计时 1 秒…"}));
  EXPECT_GE(first_click - pressed_f8, 2900ms) << "three counts of a second each";
  EXPECT_LT(first_click - pressed_f8, 6s);
}

TEST_F(TavoriExe, F9StopsARunBeforeItsNextRound) {
  set_text_of(control(loop_count_field), L"50");
  set_text_of(control(step_delay_field), L"0");
  set_text_of(control(loop_delay_field), L"1");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(wait_for_presses(2)) << "the first round";
  ASSERT_TRUE(tap_key(VK_F9));
  ASSERT_TRUE(wait_for_text(status_line, L"状态：空闲"));
  const size_t clicks = other.presses().size();
  pump_for(1500ms);
  EXPECT_EQ(other.presses().size(), clicks) << "no round after the stop";
  EXPECT_LE(clicks, 4u) << "at most the round under way when F9 came";
  EXPECT_EQ(clicks % 2, 0u) << "a round is never cut short";
}

TEST_F(TavoriExe, ThePointerInACornerStopsARunAtOnce) {
  set_text_of(control(loop_count_field), L"50");
  set_text_of(control(step_delay_field), L"0.3");
  set_text_of(control(loop_delay_field), L"0.3");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(wait_for_presses(1));
  SetCursorPos(0, 0);  // the user's emergency stop
  ASSERT_TRUE(wait_for_text(status_line, L"已急停（移动到屏幕角落）。"));
  const size_t clicks = other.presses().size();
  pump_for(1500ms);
  EXPECT_EQ(other.presses().size(), clicks);
  EXPECT_EQ(text_of(control(status_line)), L"已急停（移动到屏幕角落）。") << "it stays up";
}

// The user changed their mind before the first click: F9 and the stop
// button each abandon the countdown, and the run never makes a click.
TEST_F(TavoriExe, AStopDuringTheCountdownAbandonsTheRunBeforeAnyClick) {
  set_text_of(control(loop_count_field), L"3");
  set_text_of(control(step_delay_field), L"0.1");
  set_text_of(control(loop_delay_field), L"0.1");
  set_text_of(control(countdown_field), L"3");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  const struct {
    const char* what;
    std::function<bool()> stop;
  } stops[] = {
      {"F9", [] { return tap_key(VK_F9); }},
      {"the stop button",
       [&] { return PostMessageW(control(stop_button), BM_CLICK, 0, 0) != FALSE; }},
  };
  for (const auto& way : stops) {
    SCOPED_TRACE(way.what);
    const Clock::time_point pressed_f8 = Clock::now();
    ASSERT_TRUE(tap_key(VK_F8));
    ASSERT_TRUE(wait_for_text(status_line, L"倒计时 3 秒…"));
    pump_until_moment(pressed_f8 + 1s);
    ASSERT_TRUE(way.stop());
    ASSERT_TRUE(wait_for_text(status_line, L"状态：空闲", 1s)) << "the countdown went on";
    // Past where the countdown would have ended and the whole run with it.
    pump_until_moment(pressed_f8 + 5s);
    EXPECT_EQ(other.presses().size(), 0u);
    EXPECT_EQ(text_of(control(status_line)), L"状态：空闲");
  }
}

// The emergency stop is a push into a corner at any moment of a run, not
// only one the pointer still shows when the next click is due.
TEST_F(TavoriExe, ACornerVisitedAndLeftDuringTheWaitBeforeAClickStopsTheRun) {
  set_text_of(control(loop_count_field), L"3");
  set_text_of(control(step_delay_field), L"1.5");
  set_text_of(control(loop_delay_field), L"0");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(wait_for_text(status_line, L"第 1/3 轮…"));
  pump_for(300ms);
  SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);  // the user's push into a corner
  pump_for(200ms);
  SetCursorPos(other_program.left + 200, other_program.top + 150);  // and back out
  ASSERT_TRUE(wait_for_text(status_line, L"已急停（移动到屏幕角落）。", 5s))
      << "shown instead: " << to_utf8(text_of(control(status_line)));
  pump_for(500ms);
  EXPECT_EQ(other.presses().size(), 0u);
}

TEST_F(TavoriExe, ClosingTheWindowDuringARunEndsTheProgramAtOnce) {
  set_text_of(control(loop_count_field), L"50");
  set_text_of(control(loop_delay_field), L"5");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());
  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(wait_for_presses(2));

  const Clock::time_point closed = Clock::now();
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto exit_code = tavori.wait_for_exit(3s);
  ASSERT_TRUE(exit_code.has_value()) << "the program did not wait out the five-second pause";
  EXPECT_EQ(*exit_code, 0u);
  EXPECT_LT(Clock::now() - closed, 2s);
}

}  // namespace
}  // namespace tavori::win32::testing
