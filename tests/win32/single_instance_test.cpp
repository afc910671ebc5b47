// A second tavori.exe started while the first runs, under Wine: it must end
// at once, successfully, with the first window in front, and leave the hotkeys
// to the first copy alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/program_process.h"
#include "tests/win32/support/synthetic_keys.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The other program's buttons, away from Tavori's window at the top left.
constexpr RECT other_program{700, 560, 1200, 900};
constexpr POINT delete_button{760, 610};
constexpr POINT confirm_button{1133, 871};

// Where the labels showing the two targets are among the window's controls.
constexpr size_t delete_value = 2;
constexpr size_t confirm_value = 5;

// A second start ends without doing anything that takes time; under Wine it
// took 90 to 372 ms here, most of it Wine starting a process.
constexpr auto second_start_limit = 2s;

class SecondTavoriExe : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(other_program.left + 10, other_program.top + 10);
    window = first.wait_for_window(L"TavoriMainWindow", 30s);
    ASSERT_NE(window, nullptr) << "tavori.exe showed no window";
  }

  // Starts tavori.exe again and expects it to end with status 0.
  void start_second_copy() {
    const Clock::time_point started = Clock::now();
    ProgramProcess second{TAVORI_EXE_PATH};
    const auto exit_code = second.wait_for_exit(second_start_limit);
    ASSERT_TRUE(exit_code.has_value()) << "the second copy still runs after " << second_start_limit;
    EXPECT_EQ(*exit_code, 0u);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    RecordProperty("second_start_ms", std::to_string(took.count()));  // in --gtest_output
    EXPECT_FALSE(first.wait_for_exit(0ms).has_value()) << "the first copy ended";
  }

  void record(POINT spot, WORD hotkey, size_t value_label) {
    SetCursorPos(spot.x, spot.y);
    ASSERT_TRUE(tap_key(hotkey));
    const std::wstring shown = std::to_wstring(spot.x) + L", " + std::to_wstring(spot.y);
    const HWND label = children_of(window).at(value_label);
    ASSERT_TRUE(pump_until([&] { return text_of(label) == shown; }, 10s));
  }

  ClickLogWindow other{other_program};
  ProgramProcess first{TAVORI_EXE_PATH};
  HWND window = nullptr;
};

TEST_F(SecondTavoriExe, EndsAtOnceAndLeavesOneCopyOnTheHotkeys) {
  ASSERT_NO_FATAL_FAILURE(start_second_copy());

  // F8 with the default settings: one round after a three-second countdown.
  // Two copies on the hotkeys would click each point twice.
  ASSERT_NO_FATAL_FAILURE(record(delete_button, VK_F6, delete_value));
  ASSERT_NO_FATAL_FAILURE(record(confirm_button, VK_F7, confirm_value));
  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(pump_until([&] { return other.presses().size() >= 2; }, 15s));
  pump_for(2s);
  const auto& presses = other.presses();
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].screen.x, delete_button.x);
  EXPECT_EQ(presses[0].screen.y, delete_button.y);
  EXPECT_EQ(presses[1].screen.x, confirm_button.x);
  EXPECT_EQ(presses[1].screen.y, confirm_button.y);
}

TEST_F(SecondTavoriExe, BringsTheFirstWindowBackFromTheTaskbarToTheFront) {
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(pump_until([&] { return IsIconic(window) != FALSE; }, 5s));

  ASSERT_NO_FATAL_FAILURE(start_second_copy());
  EXPECT_TRUE(
      pump_until([&] { return IsIconic(window) == FALSE && GetForegroundWindow() == window; }, 2s))
      << "minimised: " << IsIconic(window) << ", in front: " << GetForegroundWindow();
}

}  // namespace
}  // namespace tavori::win32::testing
