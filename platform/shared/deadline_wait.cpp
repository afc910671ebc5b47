#include "platform/shared/deadline_wait.h"

namespace tavori {

WaitTimer::Duration wait_until(WaitTimer::TimePoint deadline, WakeMargin& margin,
                               WaitTimer& timer) {
  const WaitTimer::TimePoint wake_at = deadline - margin.current();
  if (timer.now() < wake_at) {
    timer.sleep_until(wake_at);
    margin.record_lateness(timer.now() - wake_at);
  }
  const WaitTimer::TimePoint awake_from = timer.now();
  WaitTimer::TimePoint now = awake_from;
  while (now < deadline) {
    timer.pause();
    now = timer.now();
  }
  return now - awake_from;
}

}  // namespace tavori
