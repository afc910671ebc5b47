#pragma once

namespace tavori::win32 {

// One axis of the virtual desktop, the box around every monitor: its first
// pixel (negative when a monitor lies left of or above the primary one) and
// how many pixels it spans.
struct DesktopAxis {
  int origin = 0;
  int size = 0;
};

// The 0..65535 value an absolute SendInput move takes to reach `pixel` on
// `axis`. Windows maps a value back as origin + floor(value * size / 65536);
// rounding down here would land a pixel short on most desktops, so this
// rounds up, the smallest value that maps back to `pixel` itself. A pixel
// beyond the desktop gives the nearest end of the range.
int absolute_coordinate(int pixel, DesktopAxis axis);

}  // namespace tavori::win32
