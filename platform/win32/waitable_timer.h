#pragma once

#include <windows.h>

#include <chrono>

namespace tavori::win32 {

// A waitable timer for the thread that owns it. A high-resolution one wakes
// within a fraction of a millisecond (Windows 10 1803 and later); a plain one
// is held to 1 ms by raising the system timer's rate while it waits.
class WaitableTimer {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Resolution { high, plain };

  // High resolution where Windows offers it, plain otherwise.
  static Resolution best_resolution();

  explicit WaitableTimer(Resolution resolution);
  ~WaitableTimer();
  WaitableTimer(const WaitableTimer&) = delete;
  WaitableTimer& operator=(const WaitableTimer&) = delete;

  // Sleeps until the steady clock has reached `deadline`, never less: a timer
  // may fire a hair before the clock agrees, and then waits out the rest.
  void sleep_until(Clock::time_point deadline);

 private:
  void sleep_for(Clock::duration duration);

  HANDLE handle_ = nullptr;
  Resolution resolution_;
};

// A bare timer handle, for a thread that waits on it beside other objects;
// null when Windows cannot make one of that resolution. The caller closes it.
HANDLE create_waitable_timer(WaitableTimer::Resolution resolution);

}  // namespace tavori::win32
