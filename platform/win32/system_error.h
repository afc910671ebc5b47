#pragma once

#include <string>

namespace tavori::win32 {

// Throws std::runtime_error with `what` (a sentence for the user) followed by
// the number of the calling thread's last Windows error.
[[noreturn]] void throw_last_error(const std::string& what);

}  // namespace tavori::win32
