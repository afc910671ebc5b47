// Linked into a copy of tavori.exe for the tests, and only there: when a test
// sets the event named for this process, the program's key hook is taken out
// of the desktop's chain as Windows takes out one that answered too slowly.
// The test then waits for the second event, set once the hook is out.
#include <windows.h>

#include <string>
#include <thread>

#include "platform/win32/key_hook.h"
#include "tests/win32/hook_removal_events.h"

namespace {

void listen_for_hook_removal() {
  const DWORD process = GetCurrentProcessId();
  const HANDLE request = CreateEventW(
      nullptr, FALSE, FALSE, tavori::win32::testing::hook_removal_request_name(process).c_str());
  const HANDLE done = CreateEventW(nullptr, FALSE, FALSE,
                                   tavori::win32::testing::hook_removal_done_name(process).c_str());
  if (request == nullptr || done == nullptr) {
    return;  // the test finds no event and says so
  }
  std::thread([request, done] {
    while (WaitForSingleObject(request, INFINITE) == WAIT_OBJECT_0) {
      if (tavori::win32::remove_hook_unnoticed()) {
        SetEvent(done);
      }
    }
  }).detach();
}

// Before main(), so the events exist by the time the window shows.
const bool listening = (listen_for_hook_removal(), true);

}  // namespace
