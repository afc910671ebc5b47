#include "platform/x11/monitors.h"

#include <X11/extensions/Xrandr.h>

namespace tavori::x11 {

namespace {

bool server_lists_monitors(Display* display) {
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  // Asked by name first: libXrandr's own probe prints "extension missing" on
  // stderr and keeps a block of memory for a server without RandR.
  if (XQueryExtension(display, "RANDR", &opcode, &event_base, &error_base) == 0) {
    return false;
  }
  int major = 0;
  int minor = 0;
  return XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

MonitorLayout::MonitorLayout(Display* display)
    : display_(display), has_randr_monitors_(server_lists_monitors(display)) {}

std::vector<MonitorRect> MonitorLayout::read() const {
  std::vector<MonitorRect> monitors;
  if (has_randr_monitors_) {
    monitors = read_from_randr();
  }
  if (monitors.empty()) {
    monitors.push_back(whole_screen());
  }
  return monitors;
}

std::vector<MonitorRect> MonitorLayout::read_from_randr() const {
  int count = 0;
  XRRMonitorInfo* infos =
      XRRGetMonitors(display_, DefaultRootWindow(display_), /*get_active=*/True, &count);
  std::vector<MonitorRect> monitors;
  for (int i = 0; i < count; ++i) {
    monitors.push_back({infos[i].x, infos[i].y, infos[i].width, infos[i].height});
  }
  if (infos != nullptr) {
    XRRFreeMonitors(infos);
  }
  return monitors;
}

// Asks the server rather than the connection's start-up data: the screen may
// have been resized since.
MonitorRect MonitorLayout::whole_screen() const {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &width, &height, &border,
               &depth);
  return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace tavori::x11
