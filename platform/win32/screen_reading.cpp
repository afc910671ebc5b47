#include "platform/win32/screen_reading.h"

#include <windows.h>

namespace tavori::win32 {

std::optional<ScreenPos> cursor_position() {
  POINT point{};
  if (!GetCursorPos(&point)) {
    return std::nullopt;
  }
  return ScreenPos{point.x, point.y};
}

std::vector<MonitorRect> monitor_areas() {
  std::vector<MonitorRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT rect, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<MonitorRect>*>(found)->push_back(
            {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

}  // namespace tavori::win32
