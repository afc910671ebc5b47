#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/mouse.h"
#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/host.h"
#include "tests/win32/support/message_pump.h"

namespace tavori {
namespace {

using namespace std::chrono_literals;
using win32::testing::ClickLogWindow;
using win32::testing::pump_until;

constexpr RECT fixture_area{600, 400, 1000, 700};
constexpr ScreenPos middle_of_fixture{800, 550};

ScreenPos pointer() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

std::vector<ScreenPos> desktop_corners() {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  return {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
}

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(middle_of_fixture.x, middle_of_fixture.y);
    mouse = make_mouse();
  }
  void TearDown() override {
    SwapMouseButton(FALSE);
    SetCursorPos(middle_of_fixture.x, middle_of_fixture.y);
  }

  std::shared_ptr<Mouse> mouse;
};

TEST_F(MouseTest, MovesThePointerToTheExactPixel) {
  for (const ScreenPos target :
       {ScreenPos{610, 410}, ScreenPos{123, 456}, ScreenPos{1, 1}, ScreenPos{990, 690}}) {
    mouse->move_to(target);
    EXPECT_EQ(pointer(), target) << target.x << ", " << target.y;
    EXPECT_EQ(mouse->position(), target);
  }
}

TEST_F(MouseTest, ClicksLandOnTheExactPixelOfAnotherWindow) {
  const ClickLogWindow fixture(fixture_area);
  const std::vector<ScreenPos> targets = {{610, 410}, {700, 500}, {990, 690}, {611, 689}};
  for (const ScreenPos target : targets) {
    mouse->move_to(target);
    mouse->left_click();
  }

  ASSERT_TRUE(pump_until([&] { return fixture.presses().size() >= targets.size(); }, 5s))
      << "presses received: " << fixture.presses().size();
  ASSERT_EQ(fixture.presses().size(), targets.size());
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& press = fixture.presses()[i];
    EXPECT_EQ((ScreenPos{press.screen.x, press.screen.y}), targets[i]) << "click " << i;
    EXPECT_EQ(press.button, ClickLogWindow::Button::primary);
  }
}

TEST_F(MouseTest, ClickIsThePrimaryButtonWhenButtonsAreSwapped) {
  const ClickLogWindow fixture(fixture_area);
  SwapMouseButton(TRUE);
  ASSERT_NE(GetSystemMetrics(SM_SWAPBUTTON), 0);

  mouse->move_to({700, 500});
  mouse->left_click();

  ASSERT_TRUE(pump_until([&] { return !fixture.presses().empty(); }, 5s));
  if (win32::testing::running_under_wine()) {
    // Windows swaps injected physical buttons as it swaps the mouse's own; Wine
    // swaps neither, so here the press shows the physical button the program
    // chose: the right one, which Windows turns into the primary.
    EXPECT_EQ(fixture.presses()[0].button, ClickLogWindow::Button::secondary);
  } else {
    EXPECT_EQ(fixture.presses()[0].button, ClickLogWindow::Button::primary)
        << "the window sees its primary button, as a left-handed user's click gives it";
  }
}

TEST_F(MouseTest, FailSafeStopsMovesAndClicksWhenTheUserPutsThePointerInACorner) {
  mouse->enable_fail_safe();
  for (const ScreenPos corner : desktop_corners()) {
    SCOPED_TRACE(::testing::Message() << "corner " << corner.x << ", " << corner.y);
    SetCursorPos(corner.x, corner.y);  // the user's hand, not the program
    EXPECT_THROW(mouse->move_to(middle_of_fixture), FailSafeError);
    EXPECT_THROW(mouse->left_click(), FailSafeError);
    EXPECT_EQ(pointer(), corner) << "nothing moved";
  }
}

TEST_F(MouseTest, FailSafeLeavesEdgesAndTheRestOfTheScreenAlone) {
  mouse->enable_fail_safe();
  const int height = GetSystemMetrics(SM_CYSCREEN);
  for (const ScreenPos spot :
       {ScreenPos{0, 1}, ScreenPos{1, 0}, ScreenPos{0, height / 2}, ScreenPos{500, 500}}) {
    SetCursorPos(spot.x, spot.y);
    EXPECT_NO_THROW(mouse->move_to(middle_of_fixture)) << spot.x << ", " << spot.y;
  }
}

TEST_F(MouseTest, FailSafeLetsTheProgramClickATargetInACorner) {
  mouse->enable_fail_safe();
  mouse->move_to({0, 0});
  EXPECT_NO_THROW(mouse->left_click()) << "the pointer is where the program's own move put it";
  EXPECT_NO_THROW(mouse->move_to(middle_of_fixture));
}

TEST_F(MouseTest, FailSafeIsOffUntilEnabled) {
  SetCursorPos(0, 0);
  EXPECT_NO_THROW(mouse->move_to(middle_of_fixture));
  EXPECT_EQ(pointer(), middle_of_fixture);
}

TEST_F(MouseTest, AMoveBeyondTheScreenEndsOnItsEdgeAndCountsAsTheProgramsOwn) {
  mouse->enable_fail_safe();
  mouse->move_to({-50, -50});  // a jittered target just outside the screen
  EXPECT_EQ(pointer(), (ScreenPos{0, 0}));
  EXPECT_NO_THROW(mouse->left_click());
}

}  // namespace
}  // namespace tavori
