#pragma once

#include <algorithm>
#include <chrono>

namespace tavori::win32 {

// How long before a deadline a sleeping wait should wake, so that it can
// finish on the clock without sleeping again: about what the timer's recent
// wake-ups have come late. A late wake-up raises it at once to cover that much,
// as the next is likely late too; quiet ones lower it by an eighth of the way
// each, so on a quiet machine the wait spins for only some tens of
// microseconds.
class WakeUpMargin {
 public:
  using Duration = std::chrono::nanoseconds;
  static constexpr Duration least = std::chrono::microseconds(50);
  static constexpr Duration most = std::chrono::milliseconds(2);

  Duration get() const { return std::clamp(estimate_, least, most); }

  // How long after the time it was set for the timer woke.
  void record_lateness(Duration lateness) {
    const Duration late = std::clamp(lateness, Duration::zero(), most);
    if (late > estimate_) {
      estimate_ = late;
    } else {
      estimate_ -= (estimate_ - late) / 8;
    }
  }

 private:
  // Until the first wake-up says otherwise, what a high-resolution timer
  // typically costs on a busy machine.
  Duration estimate_ = std::chrono::milliseconds(1);
};

}  // namespace tavori::win32
