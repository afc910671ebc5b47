#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/precise_wait.h"

namespace tavori {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

Milliseconds timed_wait(PreciseWait& wait, double seconds) {
  const Clock::time_point started = Clock::now();
  wait.wait(seconds);
  return Clock::now() - started;
}

TEST(PreciseWait, NeverShorterThanAskedAndCloseToIt) {
  const auto wait = make_precise_wait();
  for (const double seconds : {0.0005, 0.001, 0.004, 0.015, 0.05, 0.2}) {
    Milliseconds worst_late{0};
    for (int repeat = 0; repeat < 10; ++repeat) {
      const Milliseconds took = timed_wait(*wait, seconds);
      const Milliseconds asked(seconds * 1000);
      EXPECT_GE(took.count(), asked.count()) << "asked " << asked.count() << " ms";
      worst_late = std::max(worst_late, took - asked);
    }
    std::printf("wait %.1f ms: at most %.3f ms late\n", seconds * 1000, worst_late.count());
    // A loaded machine may wake us late now and then; a busy loop or a
    // 15.6 ms system tick would show as far more than this.
    EXPECT_LT(worst_late.count(), 12.0) << "asked " << seconds * 1000 << " ms";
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
