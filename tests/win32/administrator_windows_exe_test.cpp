// A copy of tavori.exe that sees every other program as one started as
// administrator (administrator_windows.cpp), under Wine: it clicks none of
// their windows and says why, tells the user as soon as such a window's point
// is recorded, and a start of it beside an ordinary copy names the copy that
// Windows keeps it from.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/win32/support/tavori_exe_fixture.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

using AdministratorWindowsExe = TavoriExeTest;

TEST_F(AdministratorWindowsExe, RecordingTellsAtOnceAndARunEndsWithoutAClick) {
  ASSERT_NO_FATAL_FAILURE(record(delete_button, VK_F6, delete_value));
  EXPECT_TRUE(wait_for_text(
      status_line,
      L"注意：这个位置的窗口属于以管理员身份运行的程序，Windows 不允许 Tavori 点击它。"
      L"请以管理员身份运行 Tavori。"))
      << "shown instead: " << to_utf8(text_of(control(status_line)));
  ASSERT_NO_FATAL_FAILURE(record(confirm_button, VK_F7, confirm_value));

  ASSERT_TRUE(tap_key(VK_F8));
  EXPECT_TRUE(wait_for_text(
      status_line,
      L"错误：点击位置的窗口属于以管理员身份运行的程序，Windows 不允许 Tavori 点击它，未点击。"
      L"请以管理员身份运行 Tavori。",
      15s))
      << "shown instead: " << to_utf8(text_of(control(status_line)));
  pump_for(500ms);
  EXPECT_TRUE(other.presses().empty()) << "a click reached the other program";
}

HWND wait_for_box_of(DWORD process, std::chrono::milliseconds timeout) {
  HWND box = nullptr;
  pump_until(
      [&] {
        for (box = FindWindowExW(nullptr, nullptr, L"#32770", L"Tavori"); box != nullptr;
             box = FindWindowExW(nullptr, box, L"#32770", L"Tavori")) {
          DWORD owner = 0;
          GetWindowThreadProcessId(box, &owner);
          if (owner == process && IsWindowVisible(box)) {
            return true;
          }
        }
        return false;
      },
      timeout);
  return box;
}

std::wstring box_text(HWND box) {
  std::wstring all;
  for (HWND child : children_of(box)) {
    if (class_of(child) == L"Static") {
      all += text_of(child);
    }
  }
  return all;
}

// The first copy here is the ordinary tavori.exe; to the second, this copy,
// it is one started as administrator, whose window refuses its message.
TEST(AdministratorCopyRunning, AnOrdinaryStartSaysSoInABox) {
  ProgramProcess first{TAVORI_ORDINARY_EXE_PATH};
  ASSERT_NE(first.wait_for_window(L"TavoriMainWindow", 30s), nullptr);

  ProgramProcess second{TAVORI_EXE_PATH};
  const HWND box = wait_for_box_of(second.id(), 20s);
  ASSERT_NE(box, nullptr) << "no message box from the second copy";
  const std::wstring text = box_text(box);
  EXPECT_TRUE(text.starts_with(L"已有一个以管理员身份运行的 Tavori 在运行")) << to_utf8(text);
  EXPECT_EQ(text.find(L"没有响应"), std::wstring::npos) << to_utf8(text);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  const auto exit_code = second.wait_for_exit(5s);
  ASSERT_TRUE(exit_code.has_value()) << "still running after its box was closed";
  EXPECT_EQ(*exit_code, 0u);
  EXPECT_FALSE(first.wait_for_exit(0ms).has_value()) << "the first copy ended";
}

}  // namespace
}  // namespace tavori::win32::testing
