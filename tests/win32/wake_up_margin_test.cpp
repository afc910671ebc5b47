// The wait sleeps until a margin before its deadline and watches the clock
// for the rest: the margin follows the timer's recent wake-ups, and no wait,
// however short or however its sleep went, ends before its deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/precise_wait.h"
#include "platform/win32/wake_up_margin.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using Duration = WakeUpMargin::Duration;

WakeUpMargin after(Duration lateness, int times, WakeUpMargin margin = {}) {
  for (int i = 0; i < times; ++i) {
    margin.record_lateness(lateness);
  }
  return margin;
}

TEST(WakeUpMargin, QuietWakeUpsBringItDownToItsFloor) {
  const WakeUpMargin fresh;
  EXPECT_GT(fresh.get(), WakeUpMargin::least) << "no wake-up seen yet: room for a late one";
  EXPECT_LE(fresh.get(), WakeUpMargin::most);

  EXPECT_EQ(after(10us, 40).get(), WakeUpMargin::least) << "spinning 50 us at most";
  EXPECT_EQ(after(-300us, 40).get(), WakeUpMargin::least) << "a timer that fires early";
  const Duration steady = after(200us, 60).get();
  EXPECT_GE(steady, 190us);
  EXPECT_LE(steady, 260us) << "wake-ups 200 us late call for about that much";
}

TEST(WakeUpMargin, ALateWakeUpRaisesItAtOnceUpToItsCeiling) {
  const WakeUpMargin quiet = after(10us, 40);
  EXPECT_EQ(after(1500us, 1, quiet).get(), 1500us) << "the next as late is covered in full";
  EXPECT_EQ(after(40ms, 1, quiet).get(), WakeUpMargin::most) << "never spins longer than this";
  EXPECT_EQ(after(40ms, 5, quiet).get(), WakeUpMargin::most);
}

TEST(WakeUpMargin, ABusySpellPassesAndItComesBackDown) {
  const WakeUpMargin busy = after(5ms, 10);
  ASSERT_EQ(busy.get(), WakeUpMargin::most);
  EXPECT_LE(after(20us, 20, busy).get(), 200us);
  EXPECT_EQ(after(20us, 40, busy).get(), WakeUpMargin::least);
}

// Waits shorter than any margin are spent on the clock alone, longer ones
// sleep first; both end at the deadline or after it, never before.
TEST(PreciseWaitFinish, NoWaitEndsBeforeItsDeadline) {
  using Clock = std::chrono::steady_clock;
  const auto wait = make_precise_wait();
  for (const double seconds : {0.00002, 0.0001, 0.0004, 0.0015, 0.003, 0.012}) {
    std::vector<double> late_us;
    for (int repeat = 0; repeat < 15; ++repeat) {
      const Clock::time_point started = Clock::now();
      wait->wait(seconds);
      const std::chrono::duration<double> took = Clock::now() - started;
      EXPECT_GE(took.count(), seconds) << "asked " << seconds * 1e6 << " us";
      late_us.push_back((took.count() - seconds) * 1e6);
    }
    std::sort(late_us.begin(), late_us.end());
    std::printf("wait %6.0f us: late by %5.0f us typically, %6.0f us at most\n", seconds * 1e6,
                late_us[late_us.size() / 2], late_us.back());
  }
}

}  // namespace
}  // namespace tavori::win32::testing
