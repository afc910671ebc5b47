#include "platform/shared/wake_margin.h"

#include <algorithm>

namespace tavori {

namespace {

// One in ten.
constexpr std::size_t share_earlier = 10;

}  // namespace

WakeMargin::Duration WakeMargin::current() const {
  if (recorded_ == 0) {
    return Duration::zero();
  }
  std::array<Duration, remembered> sorted = recent_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(recorded_);
  // The rank of the earliest tenth, counted up: with fewer than ten
  // wake-ups known, the earliest of them.
  const std::size_t rank = (recorded_ + share_earlier - 1) / share_earlier;
  const auto chosen = sorted.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  std::nth_element(sorted.begin(), chosen, end);
  return *chosen;
}

void WakeMargin::record_lateness(Duration late) {
  // A wake-up can come no earlier than asked; a clock read that says so
  // counts as on time.
  recent_[next_] = std::clamp(late, Duration::zero(), largest);
  next_ = (next_ + 1) % remembered;
  recorded_ = std::min(recorded_ + 1, remembered);
}

}  // namespace tavori
