// The mouse suite on a private Xvfb: the user's pointer moved by xdotool,
// clicks read back from the click_logger fixture's server events.

#include "tests/contracts/mouse_environment.h"

#include "platform/x11/mouse.h"
#include "tests/support/click_log.h"
#include "tests/x11/private_display.h"

namespace tavori::testing::contract {
namespace {

using testing::ClickLogger;
using testing::XvfbServer;
using x11::testing::PrivateDisplay;

class X11ClickFixture final : public ClickFixture {
 public:
  explicit X11ClickFixture(ScreenArea area) : logger_({area.x, area.y, area.width, area.height}) {}

  std::vector<ButtonEvent> events(std::size_t count, std::chrono::milliseconds timeout) override {
    std::vector<ButtonEvent> events;
    for (const testing::ButtonEvent& logged : logger_.events(count, timeout)) {
      // The server reports buttons after the user's mapping: 1 is the primary.
      events.push_back({logged.press,
                        logged.button == 1,
                        {logged.x, logged.y},
                        std::chrono::milliseconds(logged.server_time_ms)});
    }
    return events;
  }

 private:
  ClickLogger logger_;
};

class X11MouseEnvironment final : public MouseEnvironment {
 public:
  std::shared_ptr<Mouse> make_mouse() override { return x11::make_mouse(); }
  int desktop_width() override { return XvfbServer::screen_width; }
  int desktop_height() override { return XvfbServer::screen_height; }
  ScreenPos pointer() override { return display_.pointer(); }
  void user_moves_pointer_to(ScreenPos where) override { display_.user_moves_pointer_to(where); }
  std::unique_ptr<ClickFixture> open_click_fixture(ScreenArea area) override {
    return std::make_unique<X11ClickFixture>(area);
  }

 private:
  PrivateDisplay display_;
};

}  // namespace

std::unique_ptr<MouseEnvironment> make_mouse_environment() {
  return std::make_unique<X11MouseEnvironment>();
}

}  // namespace tavori::testing::contract
