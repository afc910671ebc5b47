#include "platform/linux/wake_margin.h"

#include <algorithm>
#include <cmath>

namespace tavori::linux_desktop {

namespace {

constexpr double share_covered = 0.95;
// Before the first wake-up is known: a typical idle machine's.
constexpr WakeMargin::Duration first_guess{150'000};

}  // namespace

WakeMargin::Duration WakeMargin::current() const {
  if (sleepy_waits_left_ > 0) {
    return smallest;
  }
  if (recorded_ == 0) {
    return first_guess;
  }
  std::array<Duration, remembered> sorted = recent_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(recorded_);
  const auto rank = static_cast<std::size_t>(std::ceil(share_covered * recorded_));
  const auto covered = sorted.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  std::nth_element(sorted.begin(), covered, end);
  return std::clamp(*covered, smallest, largest);
}

void WakeMargin::record_lateness(Duration late) {
  if (sleepy_waits_left_ > 0) {
    --sleepy_waits_left_;
  }
  // A wake-up can come no earlier than asked; a clock read that says so
  // counts as on time.
  recent_[next_] = std::clamp(late, Duration::zero(), largest);
  next_ = (next_ + 1) % remembered;
  recorded_ = std::min(recorded_ + 1, remembered);
}

void WakeMargin::record_awake(bool lost_cpu) {
  if (!lost_cpu) {
    // Only full margins tell: a nearly asleep wait keeps the CPU easily.
    if (sleepy_waits_left_ == 0 && ++waits_awake_on_cpu_ >= waits_to_trust_the_cpu) {
      sleepy_waits_next_time_ = waits_after_preemption;
    }
    return;
  }
  waits_awake_on_cpu_ = 0;
  sleepy_waits_left_ = sleepy_waits_next_time_;
  sleepy_waits_next_time_ = std::min(2 * sleepy_waits_next_time_, most_waits_after_preemption);
}

}  // namespace tavori::linux_desktop
