#pragma once

namespace tavori {

// A point in the screen coordinates the mouse reads and moves in.
struct ScreenPos {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPos&, const ScreenPos&) = default;
};

}  // namespace tavori
