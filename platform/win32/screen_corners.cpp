#include "platform/win32/screen_corners.h"

#include <algorithm>

namespace tavori::win32 {
namespace {

bool on_some_monitor(const std::vector<MonitorArea>& monitors, int x, int y) {
  return std::any_of(monitors.begin(), monitors.end(), [x, y](const MonitorArea& area) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
  });
}

}  // namespace

std::vector<ScreenPos> outer_corners(const std::vector<MonitorArea>& monitors) {
  std::vector<ScreenPos> corners;
  for (const MonitorArea& area : monitors) {
    if (area.right <= area.left || area.bottom <= area.top) {
      continue;
    }
    const int last_x = area.right - 1;
    const int last_y = area.bottom - 1;
    // Each corner with the direction that points away from the monitor.
    const struct {
      int x, y, outward_x, outward_y;
    } candidates[] = {{area.left, area.top, -1, -1},
                      {last_x, area.top, +1, -1},
                      {area.left, last_y, -1, +1},
                      {last_x, last_y, +1, +1}};
    for (const auto& corner : candidates) {
      const ScreenPos pos{corner.x, corner.y};
      const bool open_across = !on_some_monitor(monitors, corner.x + corner.outward_x, corner.y);
      const bool open_along = !on_some_monitor(monitors, corner.x, corner.y + corner.outward_y);
      if (open_across && open_along &&
          std::find(corners.begin(), corners.end(), pos) == corners.end()) {
        corners.push_back(pos);
      }
    }
  }
  return corners;
}

}  // namespace tavori::win32
