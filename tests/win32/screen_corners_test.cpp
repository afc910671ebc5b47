#include "platform/win32/screen_corners.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavori::win32 {
namespace {

std::vector<ScreenPos> sorted(std::vector<ScreenPos> corners) {
  std::sort(corners.begin(), corners.end(),
            [](ScreenPos a, ScreenPos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return corners;
}

struct CornerCase {
  const char* desktop;
  std::vector<MonitorArea> monitors;
  std::vector<ScreenPos> corners;  // sorted top to bottom, then left to right
};

TEST(ScreenCorners, OuterCornersOfTheDesktop) {
  const CornerCase cases[] = {
      {"one monitor", {{0, 0, 1280, 1024}}, {{0, 0}, {1279, 0}, {0, 1023}, {1279, 1023}}},
      {"two side by side, same height",
       {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}},
       {{0, 0}, {3839, 0}, {0, 1079}, {3839, 1079}}},
      {"a shorter second monitor: the first's lower right corner is still open",
       {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
       {{0, 0}, {3199, 0}, {3199, 1023}, {0, 1079}, {1919, 1079}}},
      {"a second monitor left of the primary, at negative coordinates",
       {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}},
       {{-1280, 0}, {1919, 0}, {-1280, 1023}, {0, 1079}, {1919, 1079}}},
      {"stacked vertically",
       {{0, 0, 1920, 1080}, {0, -1080, 1920, 0}},
       {{0, -1080}, {1919, -1080}, {0, 1079}, {1919, 1079}}},
  };
  for (const CornerCase& test : cases) {
    SCOPED_TRACE(test.desktop);
    const std::vector<ScreenPos> found = sorted(outer_corners(test.monitors));
    ASSERT_EQ(found.size(), test.corners.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i], test.corners[i])
          << "corner " << i << ": " << found[i].x << ", " << found[i].y;
    }
  }
}

TEST(ScreenCorners, NoMonitorsMeansNoCorners) {
  EXPECT_TRUE(outer_corners({}).empty());
  EXPECT_TRUE(outer_corners({{10, 10, 10, 20}}).empty()) << "an empty area has no pixels";
}

}  // namespace
}  // namespace tavori::win32
