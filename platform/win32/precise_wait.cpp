#include <algorithm>
#include <chrono>

#include "platform/precise_wait.h"
#include "platform/win32/waitable_timer.h"

namespace tavori {
namespace win32 {
namespace {

class Win32PreciseWait final : public PreciseWait {
 public:
  void wait(double seconds) override {
    if (!(seconds > 0)) {
      return;
    }
    const auto asked = std::chrono::duration<double>(std::min(seconds, max_wait_seconds));
    const auto deadline =
        WaitableTimer::Clock::now() + std::chrono::ceil<WaitableTimer::Clock::duration>(asked);
    thread_local WaitableTimer timer(WaitableTimer::best_resolution());
    timer.sleep_until(deadline);
  }
};

}  // namespace
}  // namespace win32

std::shared_ptr<PreciseWait> make_precise_wait() {
  return std::make_shared<win32::Win32PreciseWait>();
}

}  // namespace tavori
