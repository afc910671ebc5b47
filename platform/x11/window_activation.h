#pragma once

#include <X11/Xlib.h>

namespace tavori::x11 {

// Brings a top-level window of another client to the front and gives it the
// keyboard, as a taskbar does when the user picks the window: by asking an
// EWMH window manager (which also restores a minimised window), or, with no
// window manager, by mapping and raising it directly. `now` is a server time.
void activate_window(Display* display, ::Window window, Time now);

}  // namespace tavori::x11
