// A second tavori.exe beside a first copy that does not answer (its threads
// suspended, as a hung or stopped program is), under Wine: the user is told
// in a box, and the second copy ends with a failure once it is closed.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/program_process.h"

namespace tavori::win32 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::children_of;
using testing::class_of;
using testing::ProgramProcess;
using testing::pump_until;
using testing::text_of;

// Suspends every thread of a process while it lives, and resumes them after.
class SuspendedProcess {
 public:
  explicit SuspendedProcess(DWORD process_id) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
      if (entry.th32OwnerProcessID != process_id) {
        continue;
      }
      if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
        if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
          threads_.push_back(thread);
        } else {
          CloseHandle(thread);
        }
      }
    }
    CloseHandle(snapshot);
  }
  ~SuspendedProcess() {
    for (HANDLE thread : threads_) {
      ResumeThread(thread);
      CloseHandle(thread);
    }
  }
  SuspendedProcess(const SuspendedProcess&) = delete;
  SuspendedProcess& operator=(const SuspendedProcess&) = delete;

  size_t thread_count() const { return threads_.size(); }

 private:
  std::vector<HANDLE> threads_;
};

DWORD process_of(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

// A visible message box titled "Tavori" shown by neither this process nor `besides`.
HWND wait_for_box_of_another_process(DWORD besides, std::chrono::milliseconds timeout) {
  HWND box = nullptr;
  pump_until(
      [&] {
        for (box = FindWindowExW(nullptr, nullptr, L"#32770", L"Tavori"); box != nullptr;
             box = FindWindowExW(nullptr, box, L"#32770", L"Tavori")) {
          const DWORD owner = process_of(box);
          if (owner != besides && owner != GetCurrentProcessId() && IsWindowVisible(box)) {
            return true;
          }
        }
        return false;
      },
      timeout);
  return box;
}

bool shows_text_starting(HWND box, const std::wstring& start) {
  for (HWND child : children_of(box)) {
    if (class_of(child) == L"Static" && text_of(child).starts_with(start)) {
      return true;
    }
  }
  return false;
}

TEST(UnansweringFirstCopy, ASecondStartSaysSoInABoxAndEndsWithAFailure) {
  ProgramProcess first{TAVORI_EXE_PATH};
  const HWND window = first.wait_for_window(L"TavoriMainWindow", 30s);
  ASSERT_NE(window, nullptr) << "tavori.exe showed no window";
  const DWORD first_process = process_of(window);
  {
    SuspendedProcess stopped(first_process);
    ASSERT_GT(stopped.thread_count(), 0u);

    const auto started = Clock::now();
    ProgramProcess second{TAVORI_EXE_PATH};
    const HWND box = wait_for_box_of_another_process(first_process, 20s);
    ASSERT_NE(box, nullptr) << "no message box from the second copy";
    EXPECT_LT(Clock::now() - started, 15s) << "the wait for the first copy is bounded";
    EXPECT_TRUE(shows_text_starting(box, L"Tavori 已在运行，但没有响应"));
    EXPECT_FALSE(second.wait_for_exit(0ms).has_value()) << "ended before the user read the box";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    const auto exit_code = second.wait_for_exit(5s);
    ASSERT_TRUE(exit_code.has_value()) << "still running after its box was closed";
    EXPECT_EQ(*exit_code, 1u);
  }
  EXPECT_FALSE(first.wait_for_exit(500ms).has_value()) << "the first copy ended";
}

}  // namespace
}  // namespace tavori::win32
