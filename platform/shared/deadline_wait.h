#pragma once

#include <chrono>

#include "platform/shared/wake_margin.h"

namespace tavori {

// The clock a wait reads and the sleep it takes, on one monotonic time line;
// each system's wait provides its own.
class WaitTimer {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual ~WaitTimer() = default;
  virtual TimePoint now() = 0;
  // Returns at `wake_at` or, as the machine allows, some time after it.
  virtual void sleep_until(TimePoint wake_at) = 0;
  // One step of waiting without sleeping.
  virtual void pause() = 0;
};

// Returns at `deadline` or as soon after it as the clock can tell, never
// before: sleeps until `margin` ahead of it, tells `margin` how late that
// sleep returned, and waits out the rest awake. Returns the time spent awake.
WaitTimer::Duration wait_until(WaitTimer::TimePoint deadline, WakeMargin& margin, WaitTimer& timer);

}  // namespace tavori
