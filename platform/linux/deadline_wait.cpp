#include "platform/linux/deadline_wait.h"

#include <algorithm>

namespace tavori::linux_desktop {

WaitTimer::Duration wait_until(WaitTimer::TimePoint deadline, WakeMargin& margin,
                               WaitTimer& timer) {
  const WaitTimer::TimePoint wake_at = deadline - margin.current();
  if (timer.now() < wake_at) {
    timer.sleep_until(wake_at);
    margin.record_lateness(timer.now() - wake_at);
  }
  const WaitTimer::TimePoint awake_from = timer.now();
  WaitTimer::TimePoint now = awake_from;
  WaitTimer::Duration longest_gap{};
  while (now < deadline) {
    timer.pause();
    const WaitTimer::TimePoint before = now;
    now = timer.now();
    longest_gap = std::max(longest_gap, now - before);
  }
  if (now > awake_from) {
    margin.record_awake(longest_gap >= preemption_gap);
  }
  return now - awake_from;
}

}  // namespace tavori::linux_desktop
