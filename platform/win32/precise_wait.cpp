#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/precise_wait.h"
#include "platform/win32/waitable_timer.h"
#include "platform/win32/wake_up_margin.h"

namespace tavori {
namespace win32 {
namespace {

using Clock = WaitableTimer::Clock;

// A timer wakes late by however long the scheduler takes to run the thread
// again, a little on a quiet machine and milliseconds on a busy one. So the
// wait sleeps until shortly before the deadline, by the margin recent
// wake-ups call for, and spends the rest watching the clock, which ends it
// as close after the deadline as reading the clock allows.
class Sleeper {
 public:
  void wait_until(Clock::time_point deadline) {
    const Clock::time_point wake = deadline - margin_.get();
    if (Clock::now() < wake) {
      timer_.sleep_until(wake);
      margin_.record_lateness(Clock::now() - wake);
    }
    while (Clock::now() < deadline) {
      YieldProcessor();
    }
  }

 private:
  WaitableTimer timer_{WaitableTimer::best_resolution()};
  WakeUpMargin margin_;
};

class Win32PreciseWait final : public PreciseWait {
 public:
  void wait(double seconds) override {
    if (!(seconds > 0)) {
      return;
    }
    const auto asked = std::chrono::duration<double>(std::min(seconds, max_wait_seconds));
    const auto deadline = Clock::now() + std::chrono::ceil<Clock::duration>(asked);
    // Per thread: a timer belongs to the thread that waits on it, and each
    // thread's wake-ups are its own.
    thread_local Sleeper sleeper;
    sleeper.wait_until(deadline);
  }
};

}  // namespace
}  // namespace win32

std::shared_ptr<PreciseWait> make_precise_wait() {
  return std::make_shared<win32::Win32PreciseWait>();
}

}  // namespace tavori
