#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/key_hook.h"
#include "platform/x11/held_hotkey_repeat.h"

namespace tavori::x11 {

// Asks the server for every key press and release on the desktop as XInput2
// raw events on the root window, without a grab, so keys still reach the
// focused window. Returns the XInput extension's opcode that marks those
// events. Throws std::runtime_error when the server lacks XInput 2.1 or refuses.
int select_raw_key_events(Display* display);

// A raw key event, compared and dropped: F6 to F9 by their unshifted symbol,
// so held modifiers do not matter, and `other` for every other key.
struct RawKeyEvent {
  Key key;
  bool pressed;
  // How the server would repeat this key if held: only looked up for a press
  // of F6..F9, empty otherwise.
  std::optional<RepeatTiming> repeat;
};

// Empty for events that are not raw key events.
std::optional<RawKeyEvent> read_raw_key_event(Display* display, int xinput_opcode, XEvent& event);

}  // namespace tavori::x11
