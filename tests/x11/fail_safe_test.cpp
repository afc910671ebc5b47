// The emergency stop on desktops only X11 tests build: monitors of RandR,
// and a server without it. The corners of one monitor, and the program's own
// clicks into them, are the contract's (tests/contracts/mouse_contract_test.cpp).

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <thread>

#include "platform/mouse.h"
#include "tests/x11/private_display_test.h"

namespace tavori::x11::testing {
namespace {

class FailSafeTest : public PrivateDisplayMouseTest {
 protected:
  // A fresh watch sees the pointer where `pointer` put it; true when it
  // counts that as a visit. Nothing may come of the other places, so those
  // get the time a visit would take to show.
  bool watch_sees_a_corner_at(ScreenPos pointer, bool expected) {
    mouse_->stop_watching_corners();
    user_moves_pointer_to({400, 300});
    mouse_->watch_corners();
    user_moves_pointer_to(pointer);
    const auto give_up = std::chrono::steady_clock::now() +
                         (expected ? std::chrono::seconds(5) : std::chrono::milliseconds(100));
    while (!mouse_->corner_visited() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return mouse_->corner_visited();
  }

  const std::vector<ScreenPos> corners_ = {
      {0, 0}, {right_edge, 0}, {0, bottom_edge}, {right_edge, bottom_edge}};
};

// Two monitors of different heights side by side, an L-shaped desktop:
//   A: 0,0 800x800 (takes over the screen's output)   B: 800,0 480x600
class FailSafeOnTwoMonitorsTest : public FailSafeTest {
 protected:
  void SetUp() override {
    FailSafeTest::SetUp();
    const Window root = DefaultRootWindow(display_);
    int count = 0;
    XRRMonitorInfo* current = XRRGetMonitors(display_, root, True, &count);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(current[0].noutput, 1);
    add_monitor("A", {0, 0, 800, 800}, current[0].outputs[0]);
    add_monitor("B", {800, 0, 480, 600}, None);
    XRRFreeMonitors(current);
    XRRFreeMonitors(XRRGetMonitors(display_, root, True, &count));
    ASSERT_EQ(count, 2) << "the server did not take the two monitors";
  }

  struct Area {
    int x, y, width, height;
  };
  void add_monitor(const char* name, Area area, RROutput output) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, output == None ? 0 : 1);
    monitor->name = XInternAtom(display_, name, False);
    monitor->x = area.x;
    monitor->y = area.y;
    monitor->width = area.width;
    monitor->height = area.height;
    monitor->mwidth = area.width / 4;
    monitor->mheight = area.height / 4;
    if (output != None) {
      monitor->outputs[0] = output;
    }
    XRRSetMonitor(display_, DefaultRootWindow(display_), monitor);
    XRRFreeMonitors(monitor);
    XSync(display_, False);
  }
};

TEST_F(FailSafeOnTwoMonitorsTest, OnlyTheCornersOnTheOutsideOfTheDesktopStop) {
  struct Case {
    ScreenPos pointer;
    bool stops;
  };
  const Case cases[] = {
      {{0, 0}, true},       {{0, 799}, true},  {{799, 799}, true}, {{1279, 0}, true},
      {{1279, 599}, true},  {{799, 0}, false}, {{800, 0}, false},  {{800, 599}, false},
      {{1279, 799}, false},  // beside the monitors, on neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pointer));
    EXPECT_EQ(watch_sees_a_corner_at(c.pointer, c.stops), c.stops);
  }
}

// Without RandR the whole screen counts as one monitor.
class FailSafeWithoutRandrTest : public FailSafeTest {
  std::vector<std::string> xvfb_arguments() const override { return {"-extension", "RANDR"}; }
};

TEST_F(FailSafeWithoutRandrTest, TheScreensCornersStop) {
  for (const ScreenPos corner : corners_) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    EXPECT_TRUE(watch_sees_a_corner_at(corner, true));
  }
  EXPECT_FALSE(watch_sees_a_corner_at({1, 0}, false));
}

}  // namespace
}  // namespace tavori::x11::testing
