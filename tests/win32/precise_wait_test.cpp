// The waitable timer behind the Windows precise wait, in both resolutions.
// What every precise wait promises is in
// tests/contracts/precise_wait_contract_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/win32/waitable_timer.h"

namespace tavori::win32::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

Milliseconds median(std::vector<Milliseconds> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The program uses the high-resolution timer where Windows has it; older
// Windows gets the plain one, which Wine would otherwise never show.
TEST(WaitableTimer, EitherResolutionSleepsUntilTheDeadlineAndNotMuchLonger) {
  using win32::WaitableTimer;
  for (const auto resolution :
       {WaitableTimer::Resolution::high, WaitableTimer::Resolution::plain}) {
    const bool high = resolution == WaitableTimer::Resolution::high;
    SCOPED_TRACE(high ? "high resolution" : "plain");
    WaitableTimer timer(resolution);
    std::vector<Milliseconds> late;
    for (const auto asked : {std::chrono::microseconds(700), std::chrono::microseconds(3000),
                             std::chrono::microseconds(20000)}) {
      for (int repeat = 0; repeat < 5; ++repeat) {
        const Clock::time_point deadline = Clock::now() + asked;
        timer.sleep_until(deadline);
        const Clock::time_point woke = Clock::now();
        EXPECT_GE(woke, deadline);
        late.push_back(woke - deadline);
      }
    }
    const Milliseconds typical = median(late);
    std::printf("%s timer: late by %.3f ms typically, %.3f ms at most\n",
                high ? "high-resolution" : "plain", typical.count(),
                std::max_element(late.begin(), late.end())->count());
    EXPECT_LT(typical.count(), 4.0);
  }
}

}  // namespace
}  // namespace tavori::win32::testing
