#pragma once

#include <X11/Xlib.h>

#include "platform/mouse.h"

namespace tavori::x11 {

// Where the server has the pointer on the default screen's root window: one
// round trip, whose reply also says the server handled every request sent
// on `display` before it.
ScreenPos query_pointer(Display* display);

}  // namespace tavori::x11
