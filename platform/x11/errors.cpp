#include "platform/x11/errors.h"

#include "platform/linux/lost_display_exit.h"

namespace tavori::x11 {

namespace {

thread_local ErrorTrap* innermost_trap = nullptr;

// Xlib would exit() after this returns; it never does.
int on_lost_connection(Display*) {
  linux_desktop::exit_for_lost_display();
}

}  // namespace

int on_protocol_error(Display* display, XErrorEvent* error) {
  for (ErrorTrap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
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

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(innermost_trap) {
  innermost_trap = this;
}

ErrorTrap::~ErrorTrap() {
  innermost_trap = outer_;
}

}  // namespace tavori::x11
