// What the user sees when tavori.exe cannot start: a GUI program has no
// console, so the reason must come up in a message box.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/startup_failure.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

// The box of this process with that title, once it is up.
HWND wait_for_box(const wchar_t* title) {
  HWND box = nullptr;
  pump_until(
      [&] {
        box = FindWindowW(L"#32770", title);
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        return box != nullptr && owner == GetCurrentProcessId() && IsWindowVisible(box);
      },
      10s);
  return box;
}

TEST(StartupFailure, ShowsTheReasonInAnErrorBoxTitledTavori) {
  std::thread reporter([] { report_startup_failure("无法连接到 Windows 桌面（Windows 错误 5）"); });
  const HWND box = wait_for_box(L"Tavori");
  ASSERT_NE(box, nullptr) << "no message box came up";

  bool shows_reason = false;
  HICON icon = nullptr;
  for (HWND child : children_of(box)) {
    if (class_of(child) != L"Static") {
      continue;
    }
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    } else if (text_of(child) == L"无法连接到 Windows 桌面（Windows 错误 5）") {
      shows_reason = true;
    }
  }
  EXPECT_TRUE(shows_reason);
  EXPECT_EQ(icon, LoadIconW(nullptr, IDI_ERROR)) << "the error icon";

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  reporter.join();  // the report returns once the user has closed the box
}

}  // namespace
}  // namespace tavori::win32::testing
