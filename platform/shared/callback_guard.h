#pragma once

#include <functional>

namespace tavori {

// Every callback a toolkit runs goes through here: an error that escapes it is
// written to stderr and the event loop goes on. Nothing crosses a C frame.
void run_guarded(const std::function<void()>& callback) noexcept;

}  // namespace tavori
