// The promises of platform/mouse.h, run against each backend's mouse: where
// moves land, what a window under the pointer receives, and the emergency
// stop in a corner of the desktop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/mouse.h"
#include "tests/contracts/mouse_environment.h"
#include "tests/contracts/printing.h"

namespace tavori::testing::contract {
namespace {

using namespace std::chrono_literals;

class MouseContract : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_ = make_mouse_environment();
    width_ = environment_->desktop_width();
    height_ = environment_->desktop_height();
    right_edge_ = width_ - 1;
    bottom_edge_ = height_ - 1;
    middle_ = {width_ / 2, height_ / 2};
    mouse_ = make_mouse();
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

TEST_F(MouseContract, MovesLandOnTheExactPixelAndClicksArriveThere) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  const ScreenPos targets[] = {{0, 0},
                               {right_edge_, bottom_edge_},
                               {right_edge_, 0},
                               {0, bottom_edge_},
                               middle_,
                               {1, 1},
                               {123, 456},
                               {812, 455},
                               {3, bottom_edge_ - 2},
                               {right_edge_ - 1, bottom_edge_ - 1}};
  for (const ScreenPos target : targets) {
    SCOPED_TRACE(::testing::PrintToString(target));
    mouse_->move_to(target);
    EXPECT_EQ(mouse_->position(), target);
    EXPECT_EQ(environment_->pointer(), target);
    mouse_->left_click();
    expect_one_click_at(fixture->events(2, 5s), target);
  }
}

// A move and its click in one call, back to back as a run without delays
// clicks them: the same landing as a move and a click. Targets in corners
// are the program's own moves and stop nothing.
TEST_F(MouseContract, ClickAtLandsEachClickOnItsTargetAndLeavesThePointerThere) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  const ScreenPos targets[] = {{812, 455}, {0, 0}, {right_edge_, bottom_edge_},
                               middle_,    {1, 1}, {right_edge_, 0},
                               {812, 455}};
  for (const ScreenPos target : targets) {
    SCOPED_TRACE(::testing::PrintToString(target));
    ASSERT_NO_THROW(mouse_->click_at(target));
    EXPECT_EQ(environment_->pointer(), target);
    expect_one_click_at(fixture->events(2, 5s), target);
  }
}

TEST_F(MouseContract, ClickAtStopsBeforeMovingWhenTheUserPushedIntoACornerBetweenClicks) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  for (const ScreenPos corner : corners()) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    environment_->user_moves_pointer_to(
        {middle_.x - 40, middle_.y - 100});  // out of the last corner
    mouse_->click_at(middle_);
    expect_one_click_at(fixture->events(2, 5s), middle_);
    environment_->user_moves_pointer_to(corner);
    expect_emergency_stop([&] { mouse_->click_at({100, 100}); });
    EXPECT_EQ(environment_->pointer(), corner) << "moved after all";
  }
  EXPECT_TRUE(fixture->events(1, 200ms).empty()) << "a click got through";
}

TEST_F(MouseContract, ClicksOnlyWhereThePointerIsAndDoesNotMoveIt) {
  const std::unique_ptr<ClickFixture> fixture =
      environment_->open_click_fixture({100, 100, 200, 200});
  environment_->user_moves_pointer_to({150, 160});
  mouse_->left_click();
  expect_one_click_at(fixture->events(2, 5s), {150, 160});
  EXPECT_EQ(mouse_->position(), (ScreenPos{150, 160}));
}

TEST_F(MouseContract, PositionReadsWhereTheUserPutThePointer) {
  environment_->user_moves_pointer_to({321, 123});
  EXPECT_EQ(mouse_->position(), (ScreenPos{321, 123}));
}

// As in the program: the hook thread reads the position while a worker
// moves and clicks.
TEST_F(MouseContract, ReadingThePositionFromAnotherThreadDisturbsNoMoveOrClick) {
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
    mouse_->move_to(target(i));
    mouse_->left_click();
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

TEST_F(MouseContract, TargetsBeyondTheDesktopEndOnItsEdgeAndCountAsTheProgramsOwnMove) {
  struct Case {
    ScreenPos target;
    ScreenPos lands;
  };
  const Case cases[] = {
      {{-5, -5}, {0, 0}},
      {{-50, -50}, {0, 0}},  // a jittered target just outside the desktop
      {{width_, height_}, {right_edge_, bottom_edge_}},
      {{5000, 300}, {right_edge_, 300}},
      {{300, -20}, {300, 0}},
  };
  mouse_->enable_fail_safe();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.target));
    mouse_->move_to(middle_);
    mouse_->move_to(c.target);
    EXPECT_EQ(mouse_->position(), c.lands);
    EXPECT_EQ(environment_->pointer(), c.lands);
    EXPECT_NO_THROW(mouse_->left_click()) << "a corner the program's own move reached";
  }
}

TEST_F(MouseContract, FailSafeStopsMovesAndClicksInEachCornerTheUserPutThePointer) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  for (const ScreenPos corner : corners()) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    environment_->user_moves_pointer_to(middle_);
    mouse_->move_to({middle_.x - 40, middle_.y - 100});
    environment_->user_moves_pointer_to(corner);
    expect_emergency_stop([&] { mouse_->move_to({100, 100}); });
    expect_emergency_stop([&] { mouse_->left_click(); });
    EXPECT_EQ(environment_->pointer(), corner) << "nothing moved";
  }
  EXPECT_TRUE(fixture->events(1, 200ms).empty()) << "a click got through";
}

TEST_F(MouseContract, FailSafeLeavesPixelsBesideACornerAndTheRestOfTheDesktopAlone) {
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
  for (const ScreenPos spot : spots) {
    SCOPED_TRACE(::testing::PrintToString(spot));
    environment_->user_moves_pointer_to(spot);
    EXPECT_NO_THROW(mouse_->left_click());
    EXPECT_NO_THROW(mouse_->move_to(middle_));
  }
}

TEST_F(MouseContract, FailSafeLetsTheProgramClickATargetInACorner) {
  const std::unique_ptr<ClickFixture> fixture = full_desktop_fixture();
  mouse_->enable_fail_safe();
  for (const ScreenPos corner : corners()) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    ASSERT_NO_THROW(mouse_->move_to(corner));
    ASSERT_NO_THROW(mouse_->left_click()) << "the pointer is where the program's own move put it";
    expect_one_click_at(fixture->events(2, 5s), corner);
  }
  // Still where the last move put it: the next move goes ahead too.
  EXPECT_NO_THROW(mouse_->move_to(middle_));
}

TEST_F(MouseContract, FailSafeStopsWhenTheUserPushesIntoAnotherCornerAfterTheProgramsMove) {
  mouse_->enable_fail_safe();
  mouse_->move_to({0, 0});
  environment_->user_moves_pointer_to({right_edge_, bottom_edge_});
  EXPECT_THROW(mouse_->left_click(), FailSafeError);
}

TEST_F(MouseContract, FailSafeIsOffUntilEnabled) {
  for (const ScreenPos corner : {ScreenPos{0, 0}, ScreenPos{right_edge_, bottom_edge_}}) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    environment_->user_moves_pointer_to(corner);
    EXPECT_NO_THROW(mouse_->left_click());
    EXPECT_NO_THROW(mouse_->move_to(middle_));
    EXPECT_EQ(environment_->pointer(), middle_);
  }
}

}  // namespace
}  // namespace tavori::testing::contract
