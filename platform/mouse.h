#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/vocabulary/screen_pos.h"

namespace tavori {

// The emergency stop: the user pushed the pointer into a corner of the desktop.
class FailSafeError : public std::runtime_error {
 public:
  FailSafeError() : std::runtime_error("鼠标位于屏幕角落，已紧急停止。") {}
};

// A click point that lies on no monitor (a jitter beyond the screen, a monitor
// unplugged since the point was recorded). Nothing moves and nothing is clicked:
// the system would hold the pointer on the nearest edge and click whatever is
// there, a window's close button as likely as not.
class OffScreenError : public std::runtime_error {
 public:
  explicit OffScreenError(ScreenPos target)
      : std::runtime_error("点击位置 " + std::to_string(target.x) + ", " +
                           std::to_string(target.y) +
                           " 不在任何屏幕上，未点击。请重新记录坐标或减小随机抖动。") {}
};

// Synthetic pointer input. Thread-safe: the hook thread reads the position
// while a worker clicks and the UI thread starts and ends the corner watch.
//
// The emergency stop is a watch, not a look before each click: from
// watch_corners() until stop_watching_corners(), the pointer reaching an
// outer corner of the desktop at any moment is remembered, even once it has
// left the corner again, and every click_at() after that throws
// FailSafeError. A pointer standing exactly where the program's own last
// click put it is no push of the user's, so a target recorded in a corner
// stays clickable. The watch follows the pointer's movements as the system
// reports them; it sees a visit within a few milliseconds of it.
class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual ScreenPos position() = 0;
  // Moves the pointer to `target` and clicks the user's primary button there
  // (the right one when the buttons are swapped for the left hand), with
  // nothing of anyone else's in between, and returns once the system has
  // taken them. Throws, having moved and clicked nothing: FailSafeError when
  // the fail-safe is on and the watch has seen a corner; OffScreenError when
  // `target` lies on no monitor; std::runtime_error when input fails.
  virtual void click_at(ScreenPos target) = 0;
  // Switches the emergency stop on, once, at the program's start; until then
  // the watch remembers nothing.
  virtual void enable_fail_safe() = 0;
  // Starts a watch (a run, a test round), forgetting any earlier visit. A
  // pointer already standing in a corner counts as a visit.
  virtual void watch_corners() = 0;
  virtual void stop_watching_corners() = 0;
  // Whether this watch has seen a corner. Costs no round trip to the system.
  virtual bool corner_visited() = 0;
};

}  // namespace tavori
