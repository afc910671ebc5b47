#include "platform/linux/wake_margin.h"

#include <algorithm>
#include <cmath>

namespace tavori::linux_desktop {

namespace {

constexpr double mean_gain = 1.0 / 8;
constexpr double deviation_gain = 1.0 / 4;
constexpr double deviations_covered = 4;

}  // namespace

WakeMargin::Duration WakeMargin::current() const {
  if (sleepy_waits_left_ > 0) {
    return smallest;
  }
  const double margin_ns = mean_ns_ + deviations_covered * deviation_ns_;
  return std::clamp(Duration(static_cast<Duration::rep>(std::ceil(margin_ns))), smallest, largest);
}

void WakeMargin::record_preempted() {
  sleepy_waits_left_ = waits_after_preemption;
}

void WakeMargin::record_lateness(Duration late) {
  if (sleepy_waits_left_ > 0) {
    --sleepy_waits_left_;
  }
  // A wake-up can come no earlier than asked; a clock read that says so
  // counts as on time. One beyond any margin counts as the largest, so a
  // single stall (the machine suspended, say) cannot keep it high for long.
  const double late_ns = static_cast<double>(std::clamp(late, Duration::zero(), largest).count());
  deviation_ns_ += deviation_gain * (std::abs(late_ns - mean_ns_) - deviation_ns_);
  mean_ns_ += mean_gain * (late_ns - mean_ns_);
}

}  // namespace tavori::linux_desktop
