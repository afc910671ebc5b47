#include "platform/precise_wait.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "platform/shared/deadline_wait.h"
#include "platform/shared/wake_margin.h"

namespace tavori::linux_desktop {
namespace {

using Duration = WaitTimer::Duration;
using TimePoint = WaitTimer::TimePoint;

class MonotonicTimer final : public WaitTimer {
 public:
  TimePoint now() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TimePoint(std::chrono::seconds(now.tv_sec) + Duration(now.tv_nsec));
  }

  // An absolute wake-up time keeps signals from shortening or stretching the
  // sleep.
  void sleep_until(TimePoint wake_at) override {
    const Duration since_epoch = wake_at.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const timespec at{static_cast<time_t>(seconds.count()),
                      static_cast<long>((since_epoch - seconds).count())};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }

  // Tells the core that this is a wait loop: it saves power and leaves the
  // other hyperthread its share.
  void pause() override {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
};

// Rounded up, so the deadline is never earlier than asked.
Duration duration_of(double seconds) {
  return Duration(static_cast<Duration::rep>(std::ceil(seconds * 1e9)));
}

class PreciseWait final : public tavori::PreciseWait {
 public:
  void wait(double seconds) override {
    if (!(seconds > 0)) {
      return;
    }
    lower_timer_slack_once_per_thread();
    MonotonicTimer timer;
    const TimePoint deadline = timer.now() + duration_of(std::fmin(seconds, max_wait_seconds));
    WakeMargin margin = margin_.read();
    wait_until(deadline, margin, timer);
    margin_.store(margin);
  }

 private:
  // The default 50 µs slack lets the kernel wake us late to batch timers;
  // a click timed to the microsecond wants the smallest slack there is.
  static void lower_timer_slack_once_per_thread() {
    thread_local bool lowered = false;
    if (!lowered) {
      prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
      lowered = true;
    }
  }

  SharedWakeMargin margin_;
};

}  // namespace
}  // namespace tavori::linux_desktop

namespace tavori {

std::shared_ptr<tavori::PreciseWait> make_precise_wait() {
  return std::make_shared<linux_desktop::PreciseWait>();
}

}  // namespace tavori
