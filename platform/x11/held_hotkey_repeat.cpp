#include "platform/x11/held_hotkey_repeat.h"

#include <algorithm>

namespace tavori::x11 {

void HeldHotkeyRepeat::pressed(Key key, std::optional<RepeatTiming> timing, Clock::time_point now) {
  if (key == Key::other || !timing) {
    held_.reset();
    return;
  }
  held_ = key;
  next_due_ = now + timing->delay;
  interval_ = std::max(timing->interval, std::chrono::milliseconds(1));
}

void HeldHotkeyRepeat::released(Key key) {
  if (held_ == key) {
    held_.reset();
  }
}

std::optional<Key> HeldHotkeyRepeat::take_due(Clock::time_point now) {
  if (!held_ || now < next_due_) {
    return std::nullopt;
  }
  next_due_ += interval_;
  if (next_due_ <= now) {
    // Fell behind (a slow callback): go on at the usual pace, without a burst.
    next_due_ = now + interval_;
  }
  return held_;
}

std::optional<HeldHotkeyRepeat::Clock::time_point> HeldHotkeyRepeat::next_due() const {
  if (!held_) {
    return std::nullopt;
  }
  return next_due_;
}

}  // namespace tavori::x11
