#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/precise_wait.h"
#include "platform/win32/waitable_timer.h"

namespace tavori {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

Milliseconds timed_wait(PreciseWait& wait, double seconds) {
  const Clock::time_point started = Clock::now();
  wait.wait(seconds);
  return Clock::now() - started;
}

Milliseconds median(std::vector<Milliseconds> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Every wait is at least what was asked. How late it is typically tells a
// precise timer from the 15.6 ms system tick; single late wake-ups on a busy
// machine say little, so the bound is on the median.
TEST(PreciseWait, NeverShorterThanAskedAndCloseToIt) {
  const auto wait = make_precise_wait();
  for (const double seconds : {0.0005, 0.001, 0.004, 0.015, 0.05, 0.2}) {
    const Milliseconds asked(seconds * 1000);
    std::vector<Milliseconds> late;
    for (int repeat = 0; repeat < 11; ++repeat) {
      const Milliseconds took = timed_wait(*wait, seconds);
      EXPECT_GE(took.count(), asked.count()) << "asked " << asked.count() << " ms";
      late.push_back(took - asked);
    }
    const Milliseconds typical = median(late);
    std::printf("wait %.1f ms: late by %.3f ms typically, %.3f ms at most\n", asked.count(),
                typical.count(), std::max_element(late.begin(), late.end())->count());
    EXPECT_LT(typical.count(), 4.0) << "asked " << asked.count() << " ms";
  }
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

TEST(PreciseWait, ZeroOrLessWaitsNothing) {
  const auto wait = make_precise_wait();
  for (const double seconds : {0.0, -1.0, -0.001}) {
    EXPECT_LT(timed_wait(*wait, seconds).count(), 1.0) << seconds;
  }
}

}  // namespace
}  // namespace tavori
