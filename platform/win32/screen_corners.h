#pragma once

#include <vector>

#include "platform/mouse.h"

namespace tavori::win32 {

// A monitor's area on the desktop; right and bottom are one past the last pixel.
struct MonitorArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The corner pixels the user can push the pointer into: a monitor's corner
// where, both across and along the edge, the next pixel outward lies on no
// monitor. With one monitor, its four corners; where two monitors meet, the
// corners they share are not corners of the desktop.
std::vector<ScreenPos> outer_corners(const std::vector<MonitorArea>& monitors);

}  // namespace tavori::win32
