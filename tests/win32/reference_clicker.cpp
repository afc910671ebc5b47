// The least a Windows clicker can do for a run: one SendInput per click (the
// move, press and release together) and one high-resolution waitable-timer
// wait before each, to a deadline taken once the click before was handed
// over. The timing test runs it beside tavori.exe on the same targets, so
// that tavori.exe's gaps and CPU have something to be read against.
//   reference_clicker X1 Y1 X2 Y2 ROUNDS STEP_MS INTERVAL_MS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/click_input.h"

namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803 and later); a timer
// without it where the system has none.
HANDLE make_timer() {
  constexpr DWORD high_resolution = 0x00000002;
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, high_resolution, TIMER_ALL_ACCESS);
  return timer != nullptr ? timer : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

// Waits `milliseconds` from now: a due time relative to the call, in the
// timer's 100 ns units, negative as the API wants relative times.
void wait_for(HANDLE timer, int milliseconds) {
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10'000;
  if (milliseconds > 0 && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fputs("reference_clicker X1 Y1 X2 Y2 ROUNDS STEP_MS INTERVAL_MS\n", stderr);
    return 2;
  }
  const tavori::ScreenPos first{std::atoi(argv[1]), std::atoi(argv[2])};
  const tavori::ScreenPos second{std::atoi(argv[3]), std::atoi(argv[4])};
  const int rounds = std::atoi(argv[5]);
  const int step_ms = std::atoi(argv[6]);
  const int interval_ms = std::atoi(argv[7]);
  HANDLE timer = make_timer();
  if (timer == nullptr) {
    return 1;
  }
  for (int round = 0; round < rounds; ++round) {
    wait_for(timer, round > 0 ? interval_ms + step_ms : step_ms);
    tavori::win32::send_click_at(first);
    wait_for(timer, step_ms);
    tavori::win32::send_click_at(second);
  }
  CloseHandle(timer);
  return 0;
}
