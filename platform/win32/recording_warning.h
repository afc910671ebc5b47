#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/key_hook.h"
#include "platform/win32/integrity_boundary.h"

namespace tavori::win32 {

// `hook`, which also looks at the window under the pointer whenever F6 or F7
// records a point, and tells the user at once through `tell` when Windows
// would drop the program's clicks there, rather than at the run's first
// click. Each press reaches the program first; the note is told after it, on
// the hook's thread.
std::shared_ptr<tavori::KeyHook> warn_on_unclickable_recordings(
    std::shared_ptr<tavori::KeyHook> hook, std::shared_ptr<IntegrityBoundary> boundary,
    std::function<void(const std::string&)> tell);

}  // namespace tavori::win32
