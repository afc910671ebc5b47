// The promises of platform/precise_wait.h, run against each backend's wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/precise_wait.h"
#include "tests/contracts/precise_wait_environment.h"

namespace tavori::testing::contract {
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

// Every wait is at least what was asked, also one shorter than the time it
// takes to be woken from a sleep. How late it is typically tells a
// precise timer from a coarse one (Windows' 15.6 ms tick, a millisecond
// sleep); single late wake-ups on a busy machine say little about the wait,
// so the bound is on the median of eleven.
TEST(PreciseWaitContract, NeverShorterThanAskedAndCloseToIt) {
  const auto wait = make_precise_wait();
  for (const double seconds :
       {0.00002, 0.0001, 0.0005, 0.001, 0.003, 0.004, 0.015, 0.02, 0.05, 0.2}) {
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

TEST(PreciseWaitContract, ZeroOrLessWaitsNothing) {
  const auto wait = make_precise_wait();
  for (const double seconds : {0.0, -0.0, -0.001, -1.0}) {
    EXPECT_LT(timed_wait(*wait, seconds).count(), 1.0) << seconds;
  }
}

// A wait that spun on the clock would keep a core busy for as long as the
// program runs. Sleeping costs next to nothing, and the system may count it
// in 10 ms steps (Wine does); spinning gets far more than a tenth of the time
// even from a core it shares with a busy build.
TEST(PreciseWaitContract, SleepsWithoutBurningACore) {
  const auto wait = make_precise_wait();
  const std::chrono::nanoseconds cpu_before = cpu_time_of_this_thread();
  const Clock::time_point started = Clock::now();
  for (int repeat = 0; repeat < 10; ++repeat) {
    wait->wait(0.05);
  }
  const Milliseconds waited = Clock::now() - started;
  const Milliseconds busy = cpu_time_of_this_thread() - cpu_before;
  std::printf("busy %.3f ms of %.3f ms waited\n", busy.count(), waited.count());
  EXPECT_LT(busy.count(), waited.count() / 10);
}

}  // namespace
}  // namespace tavori::testing::contract
