#pragma once

#include <memory>

#include "platform/mouse.h"

namespace tavori::x11 {

// The pointer through XTest on the display DISPLAY names. Throws
// std::runtime_error with a message for the user when there is no X server
// or it lacks an extension the mouse needs.
std::shared_ptr<tavori::Mouse> make_mouse();

}  // namespace tavori::x11
