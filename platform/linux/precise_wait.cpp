#include "platform/precise_wait.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace tavori::linux_desktop {
namespace {

constexpr long nanoseconds_per_second = 1'000'000'000;

timespec deadline_after(double seconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double whole = std::floor(seconds);
  long long sec = static_cast<long long>(whole) + now.tv_sec;
  // Round the fraction up so the deadline is never earlier than asked.
  long long nsec = static_cast<long long>(std::ceil((seconds - whole) * 1e9)) + now.tv_nsec;
  sec += nsec / nanoseconds_per_second;
  nsec %= nanoseconds_per_second;
  return {static_cast<time_t>(sec), static_cast<long>(nsec)};
}

class LinuxPreciseWait final : public PreciseWait {
 public:
  void wait(double seconds) override {
    if (!(seconds > 0)) {
      return;
    }
    lower_timer_slack_once_per_thread();
    // An absolute deadline keeps signals and early wake-ups from shortening
    // or stretching the wait.
    const timespec deadline = deadline_after(std::fmin(seconds, max_wait_seconds));
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

 private:
  // The default 50 µs slack lets the kernel wake us late to batch timers;
  // a click timed to the millisecond wants the smallest slack there is.
  static void lower_timer_slack_once_per_thread() {
    thread_local bool lowered = false;
    if (!lowered) {
      prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
      lowered = true;
    }
  }
};

}  // namespace
}  // namespace tavori::linux_desktop

namespace tavori {

std::shared_ptr<PreciseWait> make_precise_wait() {
  return std::make_shared<linux_desktop::LinuxPreciseWait>();
}

}  // namespace tavori
