// The poster suite on the Win32 toolkit, with the test's thread as the UI
// thread.

#include "tests/contracts/poster_environment.h"

#include <windows.h>

#include <chrono>

#include "platform/win32/toolkit.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"

namespace tavori::testing::contract {
namespace {

class Win32PosterEnvironment final : public PosterEnvironment {
 public:
  std::unique_ptr<Toolkit> make_toolkit(int& /*argc*/, char** /*argv*/) override {
    return win32::make_toolkit();
  }
  void handle_pending_events() override {
    win32::testing::pump_for(std::chrono::milliseconds(100));
  }

  bool close_modal_dialog() override {
    const HWND dialog = win32::testing::find_thread_dialog();
    if (dialog == nullptr) {
      return false;
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  }
};

}  // namespace

std::unique_ptr<PosterEnvironment> make_poster_environment() {
  return std::make_unique<Win32PosterEnvironment>();
}

}  // namespace tavori::testing::contract
