#include "tests/win32/support/message_pump.h"

#include <windows.h>

namespace tavori::win32::testing {
namespace {

void handle_waiting_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    handle_waiting_messages();
    if (done()) {
      return true;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      return false;
    }
    const auto wait =
        std::min(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(10));
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait.count()), QS_ALLINPUT);
  }
}

void pump_for(std::chrono::milliseconds duration) {
  pump_until([] { return false; }, duration);
}

}  // namespace tavori::win32::testing
