#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/precise_wait.h"

namespace tavori {
namespace win32 {
namespace {

// Not in every SDK's headers yet; Windows 10 1803 and later know it.
constexpr DWORD create_waitable_timer_high_resolution = 0x00000002;

using Clock = std::chrono::steady_clock;

// One waitable timer per waiting thread: a high-resolution one where Windows
// has it, otherwise a plain one with the system timer at 1 ms during a wait.
class ThreadTimer {
 public:
  ThreadTimer() {
    handle_ = CreateWaitableTimerExW(nullptr, nullptr, create_waitable_timer_high_resolution,
                                     TIMER_ALL_ACCESS);
    if (handle_ == nullptr) {
      handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
      coarse_ = true;
    }
  }
  ~ThreadTimer() {
    if (handle_ != nullptr) {
      CloseHandle(handle_);
    }
  }
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

  void sleep_for(Clock::duration duration) {
    // Relative due times are negative, in 100 ns units, rounded up.
    const auto ticks =
        std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>>(duration)
            .count();
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<LONGLONG>(ticks, 1);
    if (coarse_) {
      timeBeginPeriod(1);
    }
    if (handle_ != nullptr && SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(handle_, INFINITE);
    } else {
      const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
      Sleep(static_cast<DWORD>(std::clamp<long long>(milliseconds, 1, INFINITE - 1)));
    }
    if (coarse_) {
      timeEndPeriod(1);
    }
  }

 private:
  HANDLE handle_ = nullptr;
  bool coarse_ = false;
};

class Win32PreciseWait final : public PreciseWait {
 public:
  void wait(double seconds) override {
    if (!(seconds > 0)) {
      return;
    }
    const auto asked = std::chrono::duration<double>(std::min(seconds, max_wait_seconds));
    const Clock::time_point deadline = Clock::now() + std::chrono::ceil<Clock::duration>(asked);
    thread_local ThreadTimer timer;
    // A timer may fire a hair before the steady clock agrees; wait out the rest
    // so that a wait is never shorter than asked.
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
      timer.sleep_for(deadline - now);
    }
  }
};

}  // namespace
}  // namespace win32

std::shared_ptr<PreciseWait> make_precise_wait() {
  return std::make_shared<win32::Win32PreciseWait>();
}

}  // namespace tavori
