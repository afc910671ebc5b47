#pragma once

#include <memory>

#include "platform/mouse.h"
#include "platform/win32/integrity_boundary.h"

namespace tavori::win32 {

// The Windows mouse, asking `boundary` before each click whether Windows
// would let the click reach the window under it. Throws std::runtime_error
// with a message for the user when there is no desktop to reach.
std::shared_ptr<tavori::Mouse> make_mouse(std::shared_ptr<IntegrityBoundary> boundary);
// The same, asking the real integrity levels.
std::shared_ptr<tavori::Mouse> make_mouse();

}  // namespace tavori::win32
