// The emergency stop: a pointer the user pushed into an outer corner of the
// desktop stops the next move or click; the program's own moves do not.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/mouse.h"
#include "tests/support/click_log.h"
#include "tests/x11/private_display_test.h"

namespace tavori::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class FailSafeTest : public PrivateDisplayTest {
 protected:
  void SetUp() override {
    PrivateDisplayTest::SetUp();
    mouse_ = make_mouse();
    mouse_->enable_fail_safe();
  }
  void TearDown() override {
    mouse_.reset();
    PrivateDisplayTest::TearDown();
  }

  const std::vector<ScreenPos> corners_ = {
      {0, 0}, {right_edge, 0}, {0, bottom_edge}, {right_edge, bottom_edge}};
  std::shared_ptr<Mouse> mouse_;
};

TEST_F(FailSafeTest, EachCornerStopsMovesAndClicksWhenTheUserPutThePointerThere) {
  ClickLogger logger({0, 0, XvfbServer::screen_width, XvfbServer::screen_height});
  for (const ScreenPos corner : corners_) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    user_moves_pointer_to({640, 400});
    mouse_->move_to({600, 300});
    user_moves_pointer_to(corner);
    EXPECT_THROW(mouse_->move_to({100, 100}), FailSafeError);
    EXPECT_THROW(mouse_->left_click(), FailSafeError);
    EXPECT_EQ(pointer_seen_by_test(), corner);
  }
  EXPECT_EQ(logger.next_event(milliseconds(200)), std::nullopt) << "a click got through";
}

TEST_F(FailSafeTest, PixelsBesideACornerDoNotStop) {
  const ScreenPos near_corners[] = {{1, 0},
                                    {0, 1},
                                    {right_edge - 1, 0},
                                    {right_edge, 1},
                                    {1, bottom_edge},
                                    {0, bottom_edge - 1},
                                    {right_edge - 1, bottom_edge},
                                    {right_edge, bottom_edge - 1},
                                    {640, 0}};
  for (const ScreenPos pointer : near_corners) {
    SCOPED_TRACE(::testing::PrintToString(pointer));
    user_moves_pointer_to(pointer);
    EXPECT_NO_THROW(mouse_->left_click());
    EXPECT_NO_THROW(mouse_->move_to({640, 400}));
  }
}

TEST_F(FailSafeTest, ATargetInACornerStaysClickableAfterTheProgramsOwnMove) {
  ClickLogger logger({0, 0, XvfbServer::screen_width, XvfbServer::screen_height});
  for (const ScreenPos corner : corners_) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    ASSERT_NO_THROW(mouse_->move_to(corner));
    ASSERT_NO_THROW(mouse_->left_click());
    const std::vector<ButtonEvent> events = logger.events(2, seconds(5));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ((ScreenPos{events[0].x, events[0].y}), corner);
  }
  // Still where the last move put it: the next move goes ahead too.
  EXPECT_NO_THROW(mouse_->move_to({640, 400}));
}

TEST_F(FailSafeTest, TheUserPushingIntoAnotherCornerAfterTheProgramsMoveStops) {
  mouse_->move_to({0, 0});
  user_moves_pointer_to({right_edge, bottom_edge});
  EXPECT_THROW(mouse_->left_click(), FailSafeError);
}

TEST_F(FailSafeTest, TheErrorCarriesTheMessageForTheUser) {
  user_moves_pointer_to({0, 0});
  try {
    mouse_->move_to({10, 10});
    FAIL() << "no FailSafeError";
  } catch (const FailSafeError& error) {
    EXPECT_STREQ(error.what(), "鼠标位于屏幕角落，已紧急停止。");
  }
}

TEST_F(PrivateDisplayTest, WithoutTheFailSafeCornersStopNothing) {
  const std::shared_ptr<Mouse> mouse = make_mouse();
  for (const ScreenPos corner : {ScreenPos{0, 0}, ScreenPos{right_edge, bottom_edge}}) {
    user_moves_pointer_to(corner);
    EXPECT_NO_THROW(mouse->left_click());
    EXPECT_NO_THROW(mouse->move_to({640, 400}));
  }
}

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
    user_moves_pointer_to(c.pointer);
    if (c.stops) {
      EXPECT_THROW(mouse_->move_to({400, 300}), FailSafeError);
    } else {
      EXPECT_NO_THROW(mouse_->move_to({400, 300}));
    }
  }
}

// Without RandR the whole screen counts as one monitor.
class FailSafeWithoutRandrTest : public FailSafeTest {
  std::vector<std::string> xvfb_arguments() const override { return {"-extension", "RANDR"}; }
};

TEST_F(FailSafeWithoutRandrTest, TheScreensCornersStop) {
  for (const ScreenPos corner : corners_) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    user_moves_pointer_to(corner);
    EXPECT_THROW(mouse_->left_click(), FailSafeError);
  }
  user_moves_pointer_to({1, 0});
  EXPECT_NO_THROW(mouse_->left_click());
}

}  // namespace
}  // namespace tavori::testing
