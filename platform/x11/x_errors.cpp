#include "platform/x11/x_errors.h"

#include <unistd.h>

#include <atomic>

namespace tavori::x11 {

namespace {

thread_local XErrorTrap* innermost_trap = nullptr;

// Runs on whichever thread found the connection dead; it must not return,
// since Xlib ends the process with exit() then, which would run static
// destructors under threads that are still working.
[[noreturn]] void end_process_on_lost_connection() {
  static std::atomic_flag reported = ATOMIC_FLAG_INIT;
  if (reported.test_and_set()) {
    // Another thread is writing the message and will end the process.
    for (;;) {
      pause();
    }
  }
  static const char message[] = "与 X 服务器的连接已断开，Tavori 退出。\n";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

int on_lost_connection(Display*) {
  end_process_on_lost_connection();
}

}  // namespace

int on_protocol_error(Display* display, XErrorEvent* error) {
  for (XErrorTrap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) {
      if (trap->first_error_ == 0) {
        trap->first_error_ = error->error_code;
      }
      return 0;
    }
  }
  // Not one of ours (or outside any trap): Xlib's default would exit, so the
  // error is dropped, as Qt's own handler does for its connection.
  return 0;
}

void claim_x_error_handlers() {
  XSetErrorHandler(on_protocol_error);
  XSetIOErrorHandler(on_lost_connection);
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(innermost_trap) {
  innermost_trap = this;
}

XErrorTrap::~XErrorTrap() {
  innermost_trap = outer_;
}

}  // namespace tavori::x11
