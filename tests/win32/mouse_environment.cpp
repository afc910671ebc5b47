// The mouse suite on the Windows desktop (Wine's, in these runs): the user's
// hand is SetCursorPos, and clicks are read back from a window of the test's
// own through its message loop.

#include "tests/contracts/mouse_environment.h"

#include <windows.h>

#include "platform/win32/mouse.h"
#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/message_pump.h"

namespace tavori::testing::contract {
namespace {

using win32::testing::ClickLogWindow;
using win32::testing::pump_until;

class Win32ClickFixture final : public ClickFixture {
 public:
  explicit Win32ClickFixture(ScreenArea area)
      : window_(RECT{area.x, area.y, area.x + area.width, area.y + area.height}) {}

  std::vector<ButtonEvent> events(std::size_t count, std::chrono::milliseconds timeout) override {
    pump_until([&] { return window_.events().size() >= taken_ + count; }, timeout);
    std::vector<ButtonEvent> events;
    for (; taken_ < window_.events().size() && events.size() < count; ++taken_) {
      const ClickLogWindow::Event& logged = window_.events()[taken_];
      events.push_back({logged.press,
                        logged.button == ClickLogWindow::Button::primary,
                        {logged.screen.x, logged.screen.y},
                        std::chrono::milliseconds(logged.message_time)});
    }
    return events;
  }

 private:
  ClickLogWindow window_;
  std::size_t taken_ = 0;
};

class Win32MouseEnvironment final : public MouseEnvironment {
 public:
  std::shared_ptr<Mouse> make_mouse() override { return win32::make_mouse(); }
  Win32MouseEnvironment() { SetCursorPos(desktop_width() / 2, desktop_height() / 2); }

  int desktop_width() override { return GetSystemMetrics(SM_CXSCREEN); }
  int desktop_height() override { return GetSystemMetrics(SM_CYSCREEN); }

  ScreenPos pointer() override {
    POINT point{};
    GetCursorPos(&point);
    return {point.x, point.y};
  }

  // The same call the mouse makes, but not the mouse's: to it, the user's hand.
  void user_moves_pointer_to(ScreenPos where) override { SetCursorPos(where.x, where.y); }

  std::unique_ptr<ClickFixture> open_click_fixture(ScreenArea area) override {
    return std::make_unique<Win32ClickFixture>(area);
  }
};

}  // namespace

std::unique_ptr<MouseEnvironment> make_mouse_environment() {
  return std::make_unique<Win32MouseEnvironment>();
}

}  // namespace tavori::testing::contract
