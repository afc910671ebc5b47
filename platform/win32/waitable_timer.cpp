#include "platform/win32/waitable_timer.h"

#include <timeapi.h>

#include <algorithm>

namespace tavori::win32 {
namespace {

// Not in every SDK's headers yet.
constexpr DWORD create_waitable_timer_high_resolution = 0x00000002;

}  // namespace

HANDLE create_waitable_timer(WaitableTimer::Resolution resolution) {
  const DWORD flags =
      resolution == WaitableTimer::Resolution::high ? create_waitable_timer_high_resolution : 0;
  return CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS);
}

WaitableTimer::Resolution WaitableTimer::best_resolution() {
  static const Resolution best = [] {
    const HANDLE probe = create_waitable_timer(Resolution::high);
    if (probe == nullptr) {
      return Resolution::plain;
    }
    CloseHandle(probe);
    return Resolution::high;
  }();
  return best;
}

WaitableTimer::WaitableTimer(Resolution resolution)
    : handle_(create_waitable_timer(resolution)), resolution_(resolution) {}

WaitableTimer::~WaitableTimer() {
  if (handle_ != nullptr) {
    CloseHandle(handle_);
  }
}

void WaitableTimer::sleep_until(Clock::time_point deadline) {
  for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
    sleep_for(deadline - now);
  }
}

void WaitableTimer::sleep_for(Clock::duration duration) {
  // Relative due times are negative, in 100 ns units, rounded up.
  using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;
  LARGE_INTEGER due{};
  due.QuadPart = -std::max<LONGLONG>(std::chrono::ceil<Ticks>(duration).count(), 1);
  const bool plain = resolution_ == Resolution::plain;
  if (plain) {
    timeBeginPeriod(1);
  }
  if (handle_ != nullptr && SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(handle_, INFINITE);
  } else {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    Sleep(static_cast<DWORD>(std::clamp<long long>(milliseconds, 1, INFINITE - 1)));
  }
  if (plain) {
    timeEndPeriod(1);
  }
}

}  // namespace tavori::win32
