#pragma once

#include <chrono>
#include <optional>

#include "platform/key_hook.h"

namespace tavori::x11 {

// How the X server repeats a key that is held down.
struct RepeatTiming {
  std::chrono::milliseconds delay;
  std::chrono::milliseconds interval;
};

// XInput2 raw events carry no auto-repeat: the server repeats keys for the
// window with the focus only. This plays the repeat of a held F6..F9 for the
// hook with the server's own timing, following the server's rule that the
// last key pressed is the one that repeats. It knows no key but those four.
class HeldHotkeyRepeat {
 public:
  using Clock = std::chrono::steady_clock;

  // Any key went down; `timing` is empty when the server does not repeat it.
  void pressed(Key key, std::optional<RepeatTiming> timing, Clock::time_point now);
  void released(Key key);
  // The held hotkey when a repeat is due at `now`, scheduling the next one.
  std::optional<Key> take_due(Clock::time_point now);
  // When the next repeat is due, if a hotkey is held.
  std::optional<Clock::time_point> next_due() const;

 private:
  std::optional<Key> held_;
  Clock::time_point next_due_{};
  std::chrono::milliseconds interval_{0};
};

}  // namespace tavori::x11
