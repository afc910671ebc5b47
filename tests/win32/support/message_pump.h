#pragma once

#include <chrono>
#include <functional>

namespace tavori::win32::testing {

// Handles this thread's window messages until `done` holds or the time is up.
// Returns whether `done` held.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Handles this thread's window messages for a while.
void pump_for(std::chrono::milliseconds duration);

}  // namespace tavori::win32::testing
