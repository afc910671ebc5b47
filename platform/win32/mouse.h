#pragma once

#include <memory>

#include "platform/mouse.h"
#include "platform/win32/integrity_boundary.h"

namespace tavori::win32 {

// The Windows mouse, asking `boundary` before each click whether Windows
// would let the click reach the window under it. Throws as make_mouse() does.
std::shared_ptr<tavori::Mouse> make_mouse(std::shared_ptr<IntegrityBoundary> boundary);

}  // namespace tavori::win32
