#pragma once

#include <optional>
#include <vector>

#include "platform/mouse.h"
#include "platform/shared/desktop_corners.h"

namespace tavori::win32 {

// What the mouse reads of the desktop, in physical pixels (the process is
// per-monitor DPI aware).

// Where the pointer is; nothing when Windows will not say, as while another
// desktop has the input (a locked session, an elevation prompt). The calling
// thread's last error then says why.
std::optional<ScreenPos> cursor_position();

// Every monitor's area as the desktop is laid out now.
std::vector<MonitorRect> monitor_areas();

}  // namespace tavori::win32
