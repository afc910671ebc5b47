#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavori {

// How long one frame of a screen that refreshes `hertz` times a second
// stays shown, in whole milliseconds rounded up: the least time between two
// drawings of a text that changes faster than anyone can read it. Within
// what screens have; 60 Hz for a screen that does not say (0 or 1).
inline std::chrono::milliseconds frame_time(double hertz) {
  const double rate = hertz > 1 ? std::clamp(hertz, 24.0, 240.0) : 60.0;
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(1000 / rate)));
}

}  // namespace tavori
