#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/precise_wait.h"
#include "platform/shared/deadline_wait.h"
#include "platform/shared/wake_margin.h"
#include "platform/win32/waitable_timer.h"

namespace tavori {
namespace win32 {
namespace {

using Clock = WaitableTimer::Clock;

WaitTimer::TimePoint on_wait_line(Clock::time_point time) {
  return WaitTimer::TimePoint(
      std::chrono::duration_cast<WaitTimer::Duration>(time.time_since_epoch()));
}

// The steady clock, a waitable timer of the waiting thread, and the
// processor's spin-wait hint.
class ThreadTimer final : public WaitTimer {
 public:
  TimePoint now() override { return on_wait_line(Clock::now()); }
  void sleep_until(TimePoint wake_at) override {
    timer_.sleep_until(
        Clock::time_point(std::chrono::duration_cast<Clock::duration>(wake_at.time_since_epoch())));
  }
  void pause() override { YieldProcessor(); }

 private:
  WaitableTimer timer_{WaitableTimer::best_resolution()};
};

// A timer wakes late by however long the scheduler takes to run the thread
// again; the margin says how much of that to spend on the clock instead.
// The timer is made for each wait, by the thread that waits: an object of a
// thread's own (thread_local) would be destroyed when the thread ends, and
// with this toolchain that can happen after its storage is freed.
class PreciseWait final : public tavori::PreciseWait {
 public:
  void wait(double seconds) override {
    if (!(seconds > 0)) {
      return;
    }
    const auto asked = std::chrono::duration<double>(std::min(seconds, max_wait_seconds));
    const auto deadline = Clock::now() + std::chrono::ceil<Clock::duration>(asked);
    ThreadTimer timer;
    WakeMargin margin = margin_.read();
    tavori::wait_until(on_wait_line(deadline), margin, timer);
    margin_.store(margin);
  }

 private:
  SharedWakeMargin margin_;
};

}  // namespace
}  // namespace win32

std::shared_ptr<tavori::PreciseWait> make_precise_wait() {
  return std::make_shared<win32::PreciseWait>();
}

}  // namespace tavori
