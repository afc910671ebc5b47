#pragma once

#include <cstdint>
#include <string>

namespace tavori::qt::testing {

// What the window manager reads and sends, done by hand for a test.
struct SizeLimits {
  bool has_minimum = false;
  bool has_maximum = false;
  int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};

// The window's WM_NORMAL_HINTS, the limits a window manager keeps to.
SizeLimits read_size_limits(const std::string& display, std::uint32_t window);

// The WM_DELETE_WINDOW message a window manager sends for its close button.
void send_close_request(const std::string& display, std::uint32_t window);

}  // namespace tavori::qt::testing
