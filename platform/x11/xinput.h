#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace tavori::x11 {

// The XInput extension's opcode, which marks its events, when the server has
// XInput 2.1 or later: from that version on raw events reach the root window
// whatever grabs are active.
std::optional<int> xinput_2_1_opcode(Display* display);

}  // namespace tavori::x11
