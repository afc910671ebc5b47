// The values absolute moves are sent with, mapped back the way Windows maps
// them (Wine's update_mouse_coords does the same): origin + floor(value *
// size / 65536). Every pixel of the desktops real machines have must come
// back as itself; a value rounded down instead lands a pixel short on most.
#include "platform/win32/absolute_coordinates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavori::win32 {
namespace {

int pixel_windows_maps_back(int value, DesktopAxis axis) {
  return axis.origin + static_cast<int>((static_cast<std::int64_t>(value) * axis.size) >> 16);
}

struct Desktop {
  const char* what;
  DesktopAxis axis;
};

// Widths and heights at 100 %, 125 % and 150 % scaling (the program sees
// physical pixels, but a desktop's size is whatever the monitors give), and
// virtual desktops whose left or top monitor sits before the primary one.
constexpr Desktop desktops[] = {
    {"1920 wide", {0, 1920}},
    {"1080 high", {0, 1080}},
    {"1536 wide (1920 at 125 %)", {0, 1536}},
    {"864 high (1080 at 125 %)", {0, 864}},
    {"1280 wide (1920 at 150 %)", {0, 1280}},
    {"720 high (1080 at 150 %)", {0, 720}},
    {"1366 wide", {0, 1366}},
    {"768 high", {0, 768}},
    {"2560 and 1920 side by side", {0, 4480}},
    {"1920 left of a 2560 primary", {-1920, 4480}},
    {"2048 and 1536 side by side (125 %)", {0, 3584}},
    {"3840 wide", {0, 3840}},
    {"2160 high", {0, 2160}},
    {"1080 above a 1080 primary", {-1080, 2160}},
    {"three 1920 monitors around the primary", {-1920, 5760}},
    {"1440 above a 1080 primary", {-1440, 2520}},
    {"one pixel", {0, 1}},
};

TEST(AbsoluteCoordinates, EveryPixelOfCommonDesktopsMapsBackToItself) {
  for (const Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.what);
    const DesktopAxis axis = desktop.axis;
    std::vector<int> missed;
    for (int pixel = axis.origin; pixel < axis.origin + axis.size; ++pixel) {
      const int value = absolute_coordinate(pixel, axis);
      if (value < 0 || value > 65535 || pixel_windows_maps_back(value, axis) != pixel) {
        missed.push_back(pixel);
      }
    }
    EXPECT_TRUE(missed.empty()) << missed.size() << " pixels missed, the first " << missed[0]
                                << " sent as " << absolute_coordinate(missed[0], axis);
  }
}

// The mouse refuses points off every monitor before this is asked; should
// one get here, it stays on the desktop's nearest pixel, not somewhere else.
TEST(AbsoluteCoordinates, PixelsBeyondTheDesktopGoToItsNearestEnd) {
  constexpr DesktopAxis axis{-1920, 4480};
  const struct {
    int pixel;
    int lands_on;
  } cases[] = {{-1921, -1920}, {-100000, -1920}, {2560, 2559}, {100000, 2559}, {2147483647, 2559}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel);
    const int value = absolute_coordinate(c.pixel, axis);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 65535);
    EXPECT_EQ(pixel_windows_maps_back(value, axis), c.lands_on);
  }
}

}  // namespace
}  // namespace tavori::win32
