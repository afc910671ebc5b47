#include "platform/win32/absolute_coordinates.h"

#include <algorithm>
#include <cstdint>

namespace tavori::win32 {

namespace {

constexpr std::int64_t absolute_range = 65536;

}  // namespace

int absolute_coordinate(int pixel, DesktopAxis axis) {
  if (axis.size <= 0) {
    return 0;
  }
  // In 64 bits: an offset of 32768 pixels or more times 65536 leaves an
  // int's range, and a jittered target may lie far out.
  const std::int64_t offset = static_cast<std::int64_t>(pixel) - axis.origin;
  const std::int64_t clamped = std::clamp<std::int64_t>(offset, 0, axis.size - 1);
  const std::int64_t rounded_up = (clamped * absolute_range + axis.size - 1) / axis.size;
  return static_cast<int>(std::min(rounded_up, absolute_range - 1));
}

}  // namespace tavori::win32
