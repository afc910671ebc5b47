#include <gtest/gtest.h>

#include <chrono>

#include "platform/precise_wait.h"

namespace tavori {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_taken(PreciseWait& wait, double seconds) {
  const auto begin = Clock::now();
  wait.wait(seconds);
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

TEST(PreciseWait, NeverShorterThanAskedAndCloseToIt) {
  auto wait = make_precise_wait();
  for (double asked : {0.0005, 0.003, 0.02, 0.05}) {
    for (int i = 0; i < 5; ++i) {
      const double taken = seconds_taken(*wait, asked);
      EXPECT_GE(taken, asked);
      // Generous for a shared CI machine; the benchmarks hold the real figure.
      EXPECT_LT(taken - asked, 0.005) << "asked " << asked;
    }
  }
}

TEST(PreciseWait, ZeroAndLessWaitNothing) {
  auto wait = make_precise_wait();
  for (double asked : {0.0, -1.0, -0.0}) {
    EXPECT_LT(seconds_taken(*wait, asked), 0.001);
  }
}

}  // namespace
}  // namespace tavori
