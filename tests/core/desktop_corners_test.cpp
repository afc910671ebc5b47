// Which pixels count as the desktop's corners, for one monitor and for
// several; no X server needed.

#include "platform/shared/desktop_corners.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavori::testing {
namespace {

struct CornerCase {
  ScreenPos pointer;
  bool is_corner;
};

void expect_corners(const std::vector<MonitorRect>& monitors,
                    const std::vector<CornerCase>& cases) {
  for (const CornerCase& c : cases) {
    EXPECT_EQ(is_outer_corner(c.pointer, monitors), c.is_corner)
        << "pointer at " << c.pointer.x << ", " << c.pointer.y;
  }
}

TEST(DesktopCorners, OneMonitorHasItsFourCornerPixels) {
  expect_corners({{0, 0, 1280, 800}}, {{{0, 0}, true},
                                       {{1279, 0}, true},
                                       {{0, 799}, true},
                                       {{1279, 799}, true},
                                       {{1, 0}, false},
                                       {{0, 1}, false},
                                       {{1278, 799}, false},
                                       {{1279, 798}, false},
                                       {{640, 400}, false},
                                       {{1280, 800}, false},
                                       {{-1, -1}, false}});
}

// Two monitors side by side of different heights: an L-shaped desktop.
//   A: 0,0 800x800   B: 800,0 480x600
TEST(DesktopCorners, SideBySideMonitorsCountOnlyTheCornersOnTheOutside) {
  expect_corners({{0, 0, 800, 800}, {800, 0, 480, 600}}, {{{0, 0}, true},
                                                          {{0, 799}, true},
                                                          {{799, 799}, true},
                                                          {{1279, 0}, true},
                                                          {{1279, 599}, true},
                                                          {{799, 0}, false},  // B goes on
                                                          {{800, 0}, false},  // A goes on
                                                          {{800, 599}, false},
                                                          {{1279, 799}, false},  // on no monitor
                                                          {{799, 600}, false}});
}

TEST(DesktopCorners, MonitorsWithAnOffsetOriginAndAboveOneAnother) {
  // A second monitor above the first, shifted right: its lower left corner
  // sits over the middle of the first and stays a corner of the desktop only
  // where nothing lies beside and below it.
  expect_corners({{0, 1080, 1920, 1080}, {500, 0, 1280, 1080}}, {{{0, 1080}, true},
                                                                 {{1919, 1080}, true},
                                                                 {{0, 2159}, true},
                                                                 {{1919, 2159}, true},
                                                                 {{500, 0}, true},
                                                                 {{1779, 0}, true},
                                                                 {{500, 1079}, false},
                                                                 {{1779, 1079}, false},
                                                                 {{500, 1080}, false}});
}

TEST(DesktopCorners, AMonitorLeftOfTheFirstAtNegativeCoordinates) {
  expect_corners({{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}}, {{{-1280, 0}, true},
                                                                {{-1280, 1023}, true},
                                                                {{1919, 0}, true},
                                                                {{0, 1079}, true},
                                                                {{1919, 1079}, true},
                                                                {{-1, 0}, false},
                                                                {{0, 0}, false},
                                                                {{-1, 1023}, false}});
}

TEST(DesktopCorners, MirroredAndEmptyMonitors) {
  expect_corners(
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}, {2000, 2000, 0, 0}},
      {{{0, 0}, true}, {{1023, 767}, true}, {{2000, 2000}, false}, {{1999, 1999}, false}});
}

}  // namespace
}  // namespace tavori::testing
