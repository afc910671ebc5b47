#pragma once

#include <X11/Xlib.h>

namespace tavori::x11 {

// Makes this program's handlers Xlib's process-wide ones. A lost connection to
// the X server ends the process at once with a message in Chinese; protocol
// errors never end it: they are caught by an ErrorTrap or else ignored.
// Another library (Qt's xcb plugin opens an Xlib display too) may install its
// own handlers later, so each connection claims them again when it opens.
void claim_x_error_handlers();

// Collects the protocol errors the server reports on `display` while the trap
// lives on this thread. Xlib reports them when it reads the replies, so the
// owner calls XSync before asking.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // The code of the first error caught, or 0 (Success) when there was none.
  int first_error() const { return first_error_; }

 private:
  friend int on_protocol_error(Display* display, XErrorEvent* error);

  Display* display_;
  int first_error_ = 0;
  ErrorTrap* outer_;
};

}  // namespace tavori::x11
