#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/shared/desktop_corners.h"

namespace tavori::x11 {

// Where the monitors of the default screen are. Asks RandR (1.5 or later) when
// the server has it; otherwise, or when RandR lists no active monitor, the
// whole screen counts as one monitor.
class MonitorLayout {
 public:
  explicit MonitorLayout(Display* display);
  std::vector<MonitorRect> read() const;

 private:
  std::vector<MonitorRect> read_from_randr() const;
  MonitorRect whole_screen() const;

  Display* display_;
  bool has_randr_monitors_;
};

}  // namespace tavori::x11
