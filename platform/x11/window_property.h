#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace tavori::x11 {

// The one window id a WINDOW-typed property of `window` holds, or none when
// the property is missing or holds something else.
std::optional<::Window> window_property(Display* display, ::Window window, Atom property);

}  // namespace tavori::x11
