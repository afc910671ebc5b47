#include "platform/x11/window_activation.h"

#include <X11/Xatom.h>

#include <optional>

#include "platform/x11/errors.h"
#include "platform/x11/window_property.h"

namespace tavori::x11 {

namespace {

// _NET_ACTIVE_WINDOW's source indication for a request made on the user's
// behalf by a tool such as a taskbar: window managers grant it without their
// focus-stealing checks, which would otherwise only flash the window.
constexpr long source_pager = 2;

// An EWMH window manager names a window of its own on the root, which names
// itself in turn; a stale name left by a manager that is gone does not.
bool window_manager_runs(Display* display, ::Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const auto named = window_property(display, root, check);
  if (!named) {
    return false;
  }
  ErrorTrap trap(display);  // the named window may be gone
  const auto itself = window_property(display, *named, check);
  XSync(display, False);
  return trap.first_error() == 0 && itself == named;
}

void ask_window_manager_to_activate(Display* display, ::Window root, ::Window window, Time now) {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = source_pager;
  request.xclient.data.l[1] = static_cast<long>(now);
  request.xclient.data.l[2] = None;  // no window of ours was active
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

// The root of the screen the window is on, which need not be the screen this
// connection was opened on: a start on another screen of the display finds it.
::Window root_of(Display* display, ::Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return DefaultRootWindow(display);  // gone: the request that follows fails harmlessly
  }
  return attributes.root;
}

}  // namespace

void activate_window(Display* display, ::Window window, Time now) {
  const ::Window root = root_of(display, window);
  if (window_manager_runs(display, root)) {
    ask_window_manager_to_activate(display, root, window, now);
    return;
  }
  // Without a window manager a top-level window is ours to place; one that
  // was hidden (unmapped) shows again.
  XMapRaised(display, window);
  XSetInputFocus(display, window, RevertToParent, now);
}

}  // namespace tavori::x11
