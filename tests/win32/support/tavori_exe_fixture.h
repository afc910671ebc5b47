#pragma once

// For the test programs that drive the real tavori.exe, which define
// TAVORI_EXE_PATH, the program's path in the build tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win32/utf16.h"
#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/program_process.h"
#include "tests/win32/support/synthetic_keys.h"
#include "tests/win32/support/tavori_exe_window.h"

namespace tavori::win32::testing {

// tavori.exe started beside a click log that stands in for the other
// program, its window found and its controls listed, and what a user does
// with it: record the two targets with the hotkeys, wait for what it shows.
class TavoriExeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(other_program.left + 10, other_program.top + 10);
    window = tavori.wait_for_window(L"TavoriMainWindow", std::chrono::seconds(30));
    ASSERT_NE(window, nullptr) << "tavori.exe showed no window";
    controls = children_of(window);
    ASSERT_EQ(controls.size(), static_cast<size_t>(control_count));
  }

  HWND control(Control which) const { return controls.at(which); }

  bool wait_for_text(Control which, const std::wstring& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return pump_until([&] { return text_of(control(which)) == text; }, timeout);
  }

  bool wait_for_presses(size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return pump_until([&] { return other.presses().size() >= count; }, timeout);
  }

  // Rests the pointer on a spot and presses the hotkey, as the user records a target.
  void record(POINT spot, WORD hotkey, Control value) {
    SetCursorPos(spot.x, spot.y);
    ASSERT_TRUE(tap_key(hotkey));
    const std::wstring shown = std::to_wstring(spot.x) + L", " + std::to_wstring(spot.y);
    ASSERT_TRUE(wait_for_text(value, shown))
        << "shown instead: " << to_utf8(text_of(control(value)));
  }

  void record_both_targets() {
    ASSERT_NO_FATAL_FAILURE(record(delete_button, VK_F6, delete_value));
    ASSERT_NO_FATAL_FAILURE(record(confirm_button, VK_F7, confirm_value));
  }

  ClickLogWindow other{other_program};
  ProgramProcess tavori{TAVORI_EXE_PATH};
  HWND window = nullptr;
  std::vector<HWND> controls;
};

}  // namespace tavori::win32::testing
