// The swapped buttons as Windows, and Wine, hand them to the mouse. What
// every mouse promises is in tests/contracts/mouse_contract_test.cpp.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/mouse.h"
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

}  // namespace
}  // namespace tavori::win32::testing
