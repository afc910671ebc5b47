#include "platform/shared/desktop_corners.h"

#include <algorithm>
#include <array>

namespace tavori {

namespace {

bool contains(const MonitorRect& monitor, int x, int y) {
  return x >= monitor.x && y >= monitor.y && x - monitor.x < monitor.width &&
         y - monitor.y < monitor.height;
}

bool on_any_monitor(std::span<const MonitorRect> monitors, int x, int y) {
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const MonitorRect& monitor) { return contains(monitor, x, y); });
}

// A corner of a monitor and the direction pointing out of the monitor there.
struct Corner {
  int x;
  int y;
  int outward_x;
  int outward_y;
};

std::array<Corner, 4> corners_of(const MonitorRect& monitor) {
  const int left = monitor.x;
  const int top = monitor.y;
  const int right = monitor.x + monitor.width - 1;
  const int bottom = monitor.y + monitor.height - 1;
  return {{{left, top, -1, -1}, {right, top, 1, -1}, {left, bottom, -1, 1}, {right, bottom, 1, 1}}};
}

}  // namespace

bool on_a_monitor(ScreenPos point, std::span<const MonitorRect> monitors) {
  return on_any_monitor(monitors, point.x, point.y);
}

bool is_outer_corner(ScreenPos pointer, std::span<const MonitorRect> monitors) {
  for (const MonitorRect& monitor : monitors) {
    if (monitor.width <= 0 || monitor.height <= 0) {
      continue;
    }
    for (const Corner& corner : corners_of(monitor)) {
      if (pointer.x == corner.x && pointer.y == corner.y &&
          !on_any_monitor(monitors, corner.x + corner.outward_x, corner.y) &&
          !on_any_monitor(monitors, corner.x, corner.y + corner.outward_y)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace tavori
