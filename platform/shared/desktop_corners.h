#pragma once

#include <span>

#include "platform/vocabulary/screen_pos.h"

namespace tavori {

// One monitor's area in desktop coordinates (pixels, x and y may be negative).
struct MonitorRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// True when `pointer` stands on a corner pixel of a monitor that lies on the
// outside of the desktop: beyond that corner, both sideways and up or down,
// there is no monitor, so a pointer pushed that way stops there. With one
// monitor these are its four corner pixels; where monitors meet, the corners
// along the seam do not count.
bool is_outer_corner(ScreenPos pointer, std::span<const MonitorRect> monitors);

// True when `point` is a pixel of one of the monitors.
bool on_a_monitor(ScreenPos point, std::span<const MonitorRect> monitors);

}  // namespace tavori
