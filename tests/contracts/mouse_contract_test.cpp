// The promises of platform/mouse.h, run against each backend's mouse: where
// clicks land, what a window under the pointer receives, points off the
// desktop, and the emergency stop's watch over the corners of the desktop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mouse.h"
#include "tests/contracts/mouse_environment.h"
#include "tests/contracts/printing.h"
#include "tests/support/poll_until.h"

namespace tavori::testing::contract {
namespace {

using namespace std::chrono_literals;

// The watch follows the pointer on a thread of its own: a visit shows within
// moments, and this waits for it instead of guessing how long.
bool eventually(const std::function<bool()>& condition) {
  return poll_until(condition, 5s, 1ms);
}

class MouseContract : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_ = make_mouse_environment();
    width_ = environment_->desktop_width();
    height_ = environment_->desktop_height();
    right_edge_ = width_ - 1;
    bottom_edge_ = height_ - 1;
    middle_ = {width_ / 2, height_ / 2};
    mouse_ = environment_->make_mouse();
  }
  void TearDown() override {
    mouse_.reset();
    environment_.reset();
  }

  // A window over the whole desktop, so every pixel is somewhere to click.
  std::unique_ptr<ClickFixture> full_desktop_fixture() {
    return environment_->open_click_fixture({0, 0, width_, height_});
  }

  std::vector<ScreenPos> corners() const {
    return {{0, 0}, {right_edge_, 0}, {0, bottom_edge_}, {right_edge_, bottom_edge_}};
  }

  // The user's hand reaches `corner` and the watch has seen it.
  void user_visits(ScreenPos corner) {
    environment_->user_moves_pointer_to(corner);
    // Where the pointer is tells a missed visit from a move that never happened.
    ASSERT_TRUE(eventually([&] { return mouse_->corner_visited(); }))
        << "the watch missed it; the pointer is at "
        << ::testing::PrintToString(environment_->pointer());
  }

  // Gives the watch the time it would take to see a visit, for the cases
  // where nothing should come of a move.
  static void let_the_watch_look() { std::this_thread::sleep_for(100ms); }

  std::unique_ptr<MouseEnvironment> environment_;
  int width_ = 0;
  int height_ = 0;
  int right_edge_ = 0;
  int bottom_edge_ = 0;
  ScreenPos middle_;
  std::shared_ptr<Mouse> mouse_;
};

// One press and one release of the primary button, both at `where`.
void expect_one_click_at(const std::vector<ButtonEvent>& events, ScreenPos where) {
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].press);
  EXPECT_FALSE(events[1].press);
  for (const ButtonEvent& event : events) {
    EXPECT_TRUE(event.primary);
    EXPECT_EQ(event.at, where);
  }
  EXPECT_LE(events[0].time, events[1].time);
}

void expect_emergency_stop(const std::function<void()>& act) {
  try {
    act();
    ADD_FAILURE() << "no FailSafeError";
  } catch (const FailSafeError& error) {
    EXPECT_STREQ(error.what(), "鼠标位于屏幕角落，已紧急停止。");
  }
}

TEST_F(MouseContract, ClickAtLandsEachClickOnItsTargetAndLeavesThePointerThere) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  mouse_->watch_corners();
  const ScreenPos targets[] = {{0, 0},
                               {right_edge_, bottom_edge_},
                               {right_edge_, 0},
                               {0, bottom_edge_},
                               middle_,
                               {1, 1},
                               {123, 456},
                               {812, 455},
                               {3, bottom_edge_ - 2},
                               {right_edge_ - 1, bottom_edge_ - 1},
                               {812, 455}};
  for (const ScreenPos target : targets) {
    SCOPED_TRACE(::testing::PrintToString(target));
    ASSERT_NO_THROW(mouse_->click_at(target)) << "a corner is the program's own target here";
    EXPECT_EQ(environment_->pointer(), target);
    EXPECT_EQ(mouse_->position(), target);
    expect_one_click_at(fixture->events(2, 5s), target);
  }
  let_the_watch_look();
  EXPECT_FALSE(mouse_->corner_visited()) << "the program's own clicks in corners";
}

TEST_F(MouseContract, PositionReadsWhereTheUserPutThePointer) {
  environment_->user_moves_pointer_to({321, 123});
  EXPECT_EQ(mouse_->position(), (ScreenPos{321, 123}));
}

// As in the program: the hook thread reads the position while a worker clicks.
TEST_F(MouseContract, ReadingThePositionFromAnotherThreadDisturbsNoClick) {
  constexpr int click_count = 100;
  const auto target = [&](int i) {
    return ScreenPos{10 + i * (width_ - 20) / click_count,
                     bottom_edge_ - 100 - i * (height_ - 200) / click_count};
  };
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  std::atomic<bool> done = false;
  std::atomic<int> readings_off_the_desktop = 0;
  std::thread reader([&] {
    while (!done) {
      const ScreenPos at = mouse_->position();
      if (at.x < 0 || at.x > right_edge_ || at.y < 0 || at.y > bottom_edge_) {
        ++readings_off_the_desktop;
      }
    }
  });
  for (int i = 0; i < click_count; ++i) {
    mouse_->click_at(target(i));
  }
  done = true;
  reader.join();

  const std::vector<ButtonEvent> events = fixture->events(2 * click_count, 10s);
  ASSERT_EQ(events.size(), 2u * click_count);
  for (int i = 0; i < click_count; ++i) {
    for (const ButtonEvent& event : {events[2 * i], events[2 * i + 1]}) {
      EXPECT_EQ(event.at, target(i)) << i;
    }
  }
  EXPECT_EQ(readings_off_the_desktop, 0);
}

// The system would hold the pointer on the nearest edge and click there.
TEST_F(MouseContract, PointsOffTheDesktopAreRefusedWithNothingMovedOrClicked) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  mouse_->watch_corners();
  const ScreenPos points[] = {{-1, 0},      {0, -1},       {-50, -50}, {width_, 0},
                              {0, height_}, {5000, 300},   {300, -20}, {width_, height_},
                              {-100000, 5}, {70000, 70000}};
  environment_->user_moves_pointer_to(middle_);
  for (const ScreenPos point : points) {
    SCOPED_TRACE(::testing::PrintToString(point));
    try {
      mouse_->click_at(point);
      ADD_FAILURE() << "clicked";
    } catch (const OffScreenError& error) {
      EXPECT_EQ(error.what(), std::string(OffScreenError(point).what()));
    }
    EXPECT_EQ(environment_->pointer(), middle_) << "moved";
  }
  EXPECT_TRUE(fixture->events(1, 200ms).empty()) << "a click got through";
  EXPECT_FALSE(mouse_->corner_visited());
}

// A corner touched during the wait before a click, and left again.
TEST_F(MouseContract, ACornerVisitedAndLeftStopsTheNextClick) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  for (const ScreenPos corner : corners()) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    mouse_->watch_corners();
    mouse_->click_at(middle_);
    expect_one_click_at(fixture->events(2, 5s), middle_);
    user_visits(corner);
    environment_->user_moves_pointer_to({middle_.x - 40, middle_.y - 100});
    expect_emergency_stop([&] { mouse_->click_at({100, 100}); });
    expect_emergency_stop([&] { mouse_->click_at({100, 100}); });
    EXPECT_EQ(environment_->pointer(), (ScreenPos{middle_.x - 40, middle_.y - 100})) << "moved";
    mouse_->stop_watching_corners();
  }
  EXPECT_TRUE(fixture->events(1, 200ms).empty()) << "a click got through";
}

TEST_F(MouseContract, APointerAlreadyInACornerWhenTheWatchStartsCounts) {
  mouse_->enable_fail_safe();
  environment_->user_moves_pointer_to({right_edge_, 0});
  mouse_->watch_corners();
  EXPECT_TRUE(eventually([&] { return mouse_->corner_visited(); }));
  environment_->user_moves_pointer_to(middle_);
  expect_emergency_stop([&] { mouse_->click_at({100, 100}); });
}

// Each watch starts afresh: the visit that ended one run ends no other.
TEST_F(MouseContract, ANewWatchForgetsTheLastOnesVisit) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  mouse_->watch_corners();
  user_visits({0, bottom_edge_});
  mouse_->stop_watching_corners();
  environment_->user_moves_pointer_to(middle_);
  mouse_->watch_corners();
  let_the_watch_look();
  EXPECT_FALSE(mouse_->corner_visited());
  EXPECT_NO_THROW(mouse_->click_at({200, 200}));
  expect_one_click_at(fixture->events(2, 5s), {200, 200});
}

TEST_F(MouseContract, PixelsBesideACornerAndTheRestOfTheDesktopStopNothing) {
  const ScreenPos spots[] = {{1, 0},
                             {0, 1},
                             {right_edge_ - 1, 0},
                             {right_edge_, 1},
                             {1, bottom_edge_},
                             {0, bottom_edge_ - 1},
                             {right_edge_ - 1, bottom_edge_},
                             {right_edge_, bottom_edge_ - 1},
                             {middle_.x, 0},
                             {0, middle_.y},
                             {500, 500}};
  mouse_->enable_fail_safe();
  mouse_->watch_corners();
  for (const ScreenPos spot : spots) {
    environment_->user_moves_pointer_to(spot);
  }
  let_the_watch_look();
  EXPECT_FALSE(mouse_->corner_visited());
  EXPECT_NO_THROW(mouse_->click_at(middle_));
}

// The program's own click left the pointer in one corner; the user then
// pushed it into another.
TEST_F(MouseContract, AVisitAfterTheProgramsOwnCornerClickStillCounts) {
  mouse_->enable_fail_safe();
  mouse_->watch_corners();
  mouse_->click_at({0, 0});
  user_visits({right_edge_, bottom_edge_});
  expect_emergency_stop([&] { mouse_->click_at(middle_); });
}

TEST_F(MouseContract, FailSafeIsOffUntilEnabled) {
  mouse_->watch_corners();
  for (const ScreenPos corner : {ScreenPos{0, 0}, ScreenPos{right_edge_, bottom_edge_}}) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    environment_->user_moves_pointer_to(corner);
    let_the_watch_look();
    EXPECT_FALSE(mouse_->corner_visited());
    EXPECT_NO_THROW(mouse_->click_at(middle_));
    EXPECT_EQ(environment_->pointer(), middle_);
  }
}

}  // namespace
}  // namespace tavori::testing::contract
