#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/key_hook.h"

namespace tavori::x11 {

// Asks the server for every key press on the desktop as XInput2 raw events on
// the root window, without a grab, so keys still reach the focused window.
// Returns the XInput extension's opcode that marks those events. Throws
// std::runtime_error when the server lacks XInput 2.1 or refuses.
int select_raw_key_presses(Display* display);

// The key of a raw key press, compared and dropped: F6 to F9 by their
// unshifted symbol, so held modifiers do not matter, and `other` for the rest.
// Empty for any other event.
std::optional<Key> key_of_raw_press(Display* display, int xinput_opcode, XEvent& event);

}  // namespace tavori::x11
