#pragma once

#include <memory>

#include "platform/key_hook.h"

namespace tavori::x11 {

// Desktop-wide key presses through XInput2 raw events on the display
// DISPLAY names; start() throws when the server lacks XInput2.
std::shared_ptr<tavori::KeyHook> make_key_hook();

}  // namespace tavori::x11
