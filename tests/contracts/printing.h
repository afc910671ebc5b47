#pragma once

#include <ostream>

#include "platform/key_hook.h"
#include "platform/mouse.h"

// Readable failure messages for the contracts' value types. GoogleTest finds
// these by argument-dependent lookup, so they live in the types' namespace.
namespace tavori {

inline void PrintTo(const ScreenPos& pos, std::ostream* out) {
  *out << "(" << pos.x << ", " << pos.y << ")";
}

inline void PrintTo(Key key, std::ostream* out) {
  static const char* const names[] = {"other", "f6", "f7", "f8", "f9"};
  *out << names[static_cast<int>(key)];
}

}  // namespace tavori
