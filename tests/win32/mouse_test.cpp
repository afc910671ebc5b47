// The swapped buttons as Windows, and Wine, hand them to the mouse, and the
// look at the pointer that comes with every click. What every mouse promises
// is in tests/contracts/mouse_contract_test.cpp.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win32/mouse.h"
#include "tests/contracts/printing.h"
#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/host.h"
#include "tests/win32/support/message_pump.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::ClickLogWindow;
using win32::testing::pump_until;

constexpr RECT fixture_area{600, 400, 1000, 700};
constexpr ScreenPos middle_of_fixture{800, 550};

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

TEST_F(MouseTest, ClickIsThePrimaryButtonWhenButtonsAreSwapped) {
  const ClickLogWindow fixture(fixture_area);
  SwapMouseButton(TRUE);
  ASSERT_NE(GetSystemMetrics(SM_SWAPBUTTON), 0);

  mouse->click_at({700, 500});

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

// The watch reads the pointer every 10 ms; a click also reads it itself, so
// the pointer pushed into a corner just before the click is due stops that
// click even when the watch has not looked since.
TEST_F(MouseTest, APointerInACornerWhenAClickIsDueStopsItBeforeTheWatchLooks) {
  const ClickLogWindow fixture(fixture_area);
  mouse->enable_fail_safe();
  const int right = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
  for (const ScreenPos corner :
       {ScreenPos{0, 0}, ScreenPos{right, 0}, ScreenPos{0, bottom}, ScreenPos{right, bottom}}) {
    SCOPED_TRACE(::testing::PrintToString(corner));
    SetCursorPos(middle_of_fixture.x, middle_of_fixture.y);
    mouse->watch_corners();
    SetCursorPos(corner.x, corner.y);
    EXPECT_THROW(mouse->click_at(middle_of_fixture), FailSafeError);
    POINT pointer{};
    GetCursorPos(&pointer);
    EXPECT_EQ((ScreenPos{pointer.x, pointer.y}), corner) << "moved";
    mouse->stop_watching_corners();
  }
  pump_for(200ms);
  EXPECT_TRUE(fixture.presses().empty());
}

}  // namespace
}  // namespace tavori::win32::testing
