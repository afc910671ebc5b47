#pragma once

#include <memory>
#include <stdexcept>

namespace tavori {

// A point in the screen coordinates the mouse reads and moves in.
struct ScreenPos {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPos&, const ScreenPos&) = default;
};

// The emergency stop: the user pushed the pointer into a corner of the desktop.
class FailSafeError : public std::runtime_error {
 public:
  FailSafeError() : std::runtime_error("鼠标位于屏幕角落，已紧急停止。") {}
};

// Synthetic pointer input. Thread-safe: the hook thread reads the position
// while a worker moves and clicks.
class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual ScreenPos position() = 0;
  // Returns once the pointer is there. Throws FailSafeError when enabled and
  // the pointer stands in a corner, or std::runtime_error when input fails.
  virtual void move_to(ScreenPos target) = 0;
  // One press and release of the user's primary button where the pointer is.
  virtual void left_click() = 0;
  // move_to(target) and then left_click(), with the same promises and checks.
  // A backend that can send both at once and wait for them together
  // overrides it.
  virtual void click_at(ScreenPos target) {
    move_to(target);
    left_click();
  }
  virtual void enable_fail_safe() = 0;
};

// Throws std::runtime_error with a message for the user when there is no desktop.
std::shared_ptr<Mouse> make_mouse();

}  // namespace tavori
