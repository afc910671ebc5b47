#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/mouse.h"

namespace tavori::testing::contract {

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A mouse button event as a window not the program's received it.
struct ButtonEvent {
  bool press = false;    // else a release
  bool primary = false;  // the user's primary button, whichever physical one that is
  ScreenPos at;
  std::chrono::milliseconds time{};  // the system's own stamp
};

// A window not the program's that logs the button events it receives.
class ClickFixture {
 public:
  virtual ~ClickFixture() = default;
  // The next `count` events; fewer when they stop coming for `timeout`.
  virtual std::vector<ButtonEvent> events(std::size_t count, std::chrono::milliseconds timeout) = 0;
};

// What the mouse suite needs from the desktop a backend runs on: one monitor
// with its top left at (0, 0). Each test makes a fresh one before it makes
// the mouse with it; the backend's test program defines make_mouse_environment().
class MouseEnvironment {
 public:
  virtual ~MouseEnvironment() = default;

  // The backend's mouse on this desktop: what the suite tests.
  virtual std::shared_ptr<Mouse> make_mouse() = 0;

  virtual int desktop_width() = 0;
  virtual int desktop_height() = 0;

  // Where the system says the pointer is, asked without the mouse under test.
  virtual ScreenPos pointer() = 0;

  // The user's hand: puts the pointer there from outside the program, as
  // movement the system reports to anyone watching the pointer.
  virtual void user_moves_pointer_to(ScreenPos where) = 0;

  // A click log window over `area`, ready for clicks once this returns.
  virtual std::unique_ptr<ClickFixture> open_click_fixture(ScreenArea area) = 0;
};

std::unique_ptr<MouseEnvironment> make_mouse_environment();

}  // namespace tavori::testing::contract
