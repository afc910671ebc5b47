// The wait's arithmetic on a scripted clock: where it stops sleeping, that it
// never returns before its deadline, and how the margin follows the machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/linux/deadline_wait.h"
#include "platform/linux/wake_margin.h"

namespace tavori::linux_desktop::testing {
namespace {

using std::chrono::microseconds;
using Duration = WaitTimer::Duration;
using TimePoint = WaitTimer::TimePoint;

// Each sleep returns as late as the script says (on time once it runs out);
// each pause takes one step of the clock.
class ScriptedTimer final : public WaitTimer {
 public:
  explicit ScriptedTimer(std::deque<Duration> lateness, Duration pause_step = microseconds(1))
      : lateness_(std::move(lateness)), pause_step_(pause_step) {}

  TimePoint now() override { return now_; }
  void sleep_until(TimePoint wake_at) override {
    sleeps.push_back(wake_at);
    Duration late{};
    if (!lateness_.empty()) {
      late = lateness_.front();
      lateness_.pop_front();
    }
    now_ = std::max(now_, wake_at) + late;
  }
  void pause() override {
    if (!long_pauses.empty()) {
      now_ += long_pauses.front();
      long_pauses.pop_front();
      return;
    }
    now_ += pause_step_;
  }

  std::vector<TimePoint> sleeps;
  std::deque<Duration> long_pauses;  // the first pauses take this long instead

 private:
  TimePoint now_{std::chrono::seconds(1000)};
  std::deque<Duration> lateness_;
  Duration pause_step_;
};

// The margin after `waits` wake-ups that were all `late`.
Duration margin_after(int waits, Duration late) {
  WakeMargin margin;
  for (int i = 0; i < waits; ++i) {
    margin.record_lateness(late);
  }
  return margin.current();
}

TEST(DeadlineWait, SleepsUntilTheMarginAheadThenWaitsAwakeToTheDeadlineExactly) {
  WakeMargin margin;
  const Duration ahead = margin.current();
  ScriptedTimer timer({microseconds(30)});
  const TimePoint deadline = timer.now() + microseconds(10'000);
  const Duration awake = wait_until(deadline, margin, timer);
  ASSERT_EQ(timer.sleeps.size(), 1u);
  EXPECT_EQ(timer.sleeps[0], deadline - ahead);
  EXPECT_EQ(timer.now(), deadline);  // the first clock reading at or past it
  EXPECT_EQ(awake, ahead - microseconds(30));
}

TEST(DeadlineWait, NeverReturnsBeforeTheDeadlineHoweverTheSleepsEnd) {
  // On time, a little late, later than any margin, and a coarse clock whose
  // steps jump over the deadline.
  const Duration latenesses[] = {Duration::zero(), microseconds(7), microseconds(5'000)};
  const Duration steps[] = {Duration(1), microseconds(1), microseconds(333)};
  for (const Duration late : latenesses) {
    for (const Duration step : steps) {
      SCOPED_TRACE(::testing::Message()
                   << late.count() << " ns late, " << step.count() << " ns steps");
      WakeMargin margin;
      ScriptedTimer timer({late}, step);
      const TimePoint deadline = timer.now() + microseconds(3'000);
      wait_until(deadline, margin, timer);
      EXPECT_GE(timer.now(), deadline);
      if (timer.sleeps.front() + late < deadline) {
        EXPECT_LT(timer.now(), deadline + step) << "waited on past the deadline";
      }
    }
  }
}

TEST(DeadlineWait, ADeadlineInsideTheMarginIsWaitedAwakeWithoutSleeping) {
  WakeMargin margin;
  ScriptedTimer timer({});
  const TimePoint deadline = timer.now() + WakeMargin::smallest / 2;
  wait_until(deadline, margin, timer);
  EXPECT_TRUE(timer.sleeps.empty());
  EXPECT_EQ(timer.now(), deadline);
  EXPECT_EQ(margin.current(), WakeMargin{}.current()) << "learnt from a sleep never taken";
}

TEST(DeadlineWait, ASleepThatOverrunsTheDeadlineReturnsAtOnceAndRaisesTheMargin) {
  WakeMargin margin;
  const Duration before = margin.current();
  ScriptedTimer timer({before + microseconds(400)});
  const TimePoint deadline = timer.now() + microseconds(50'000);
  EXPECT_EQ(wait_until(deadline, margin, timer), Duration::zero());
  EXPECT_EQ(timer.now(), deadline + microseconds(400));
  EXPECT_GT(margin.current(), before);
}

TEST(DeadlineWait, LosingTheCpuWhileAwakeMakesTheNextWaitsSleepAlmostToTheirDeadline) {
  struct Case {
    Duration pause;
    bool preempted;
  };
  // An interrupt's few microseconds are not a preemption; a scheduler's slice is.
  const Case cases[] = {{microseconds(50), false},
                        {microseconds(199), false},
                        {preemption_gap, true},
                        {microseconds(3'000), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pause.count() << " ns off the CPU");
    WakeMargin margin;
    for (int i = 0; i < 200; ++i) {
      margin.record_lateness(microseconds(i % 2 == 0 ? 50 : 150));
    }
    const Duration learnt = margin.current();
    ASSERT_GT(learnt, WakeMargin::smallest);
    ScriptedTimer timer({microseconds(100)});
    timer.long_pauses = {c.pause};
    const TimePoint deadline = timer.now() + microseconds(10'000);
    wait_until(deadline, margin, timer);
    EXPECT_GE(timer.now(), deadline);
    if (!c.preempted) {
      EXPECT_GT(margin.current(), WakeMargin::smallest);
      continue;
    }
    for (int i = 0; i < WakeMargin::waits_after_preemption; ++i) {
      EXPECT_EQ(margin.current(), WakeMargin::smallest) << "wait " << i;
      margin.record_lateness(microseconds(i % 2 == 0 ? 50 : 150));
    }
    EXPECT_GT(margin.current(), learnt / 2) << "the machine's wake-ups were forgotten";
  }
}

// Waits that keep the smallest margin from now on, each wake-up `late`.
int sleepy_waits(WakeMargin& margin, Duration late) {
  int waits = 0;
  while (margin.current() == WakeMargin::smallest && waits < 100'000) {
    margin.record_lateness(late);
    ++waits;
  }
  return waits;
}

TEST(WakeMargin, LosingTheCpuAgainSoonSleepsTwiceAsLongAndALongQuietSpellForgetsIt) {
  WakeMargin margin;
  margin.record_lateness(microseconds(150));
  int expected = WakeMargin::waits_after_preemption;
  for (int time = 0; time < 10; ++time) {
    margin.record_awake(true);
    EXPECT_EQ(sleepy_waits(margin, microseconds(150)), expected) << "time " << time;
    margin.record_awake(false);
    expected = std::min(2 * expected, WakeMargin::most_waits_after_preemption);
  }
  for (int i = 0; i < WakeMargin::waits_to_trust_the_cpu; ++i) {
    margin.record_lateness(microseconds(150));
    margin.record_awake(false);
  }
  margin.record_awake(true);
  EXPECT_EQ(sleepy_waits(margin, microseconds(150)), WakeMargin::waits_after_preemption);
}

TEST(WakeMargin, FollowsHowLateTheMachineWakesWithinItsBounds) {
  struct Case {
    Duration late;
    Duration margin;
  };
  const Case cases[] = {
      // A quiet machine: the smallest margin, next to nothing spent awake.
      {Duration::zero(), WakeMargin::smallest},
      {microseconds(5), WakeMargin::smallest},
      // Steady lateness: the margin is just that.
      {microseconds(100), microseconds(100)},
      {microseconds(700), microseconds(700)},
      // Later than the bound: held there.
      {microseconds(3'000), WakeMargin::largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.late.count() << " ns late");
    EXPECT_EQ(margin_after(200, c.late), c.margin);
  }
}

TEST(WakeMargin, CoversNineteenInTwentyOfTheLatestWakeUps) {
  WakeMargin margin;
  // 1..64 µs in a scrambled order, so no order of arrival decides it.
  std::vector<Duration> lateness;
  for (int i = 0; i < 64; ++i) {
    lateness.push_back(microseconds(1 + (i * 37) % 64));
  }
  for (const Duration late : lateness) {
    margin.record_lateness(late);
  }
  // 61 of the 64 (95 %) land at or before the margin.
  EXPECT_EQ(margin.current(), microseconds(61));
}

TEST(WakeMargin, IgnoresARareStallAndFollowsWakeUpsThatStayLate) {
  WakeMargin margin;
  for (int i = 0; i < 100; ++i) {
    margin.record_lateness(microseconds(30));
  }
  margin.record_lateness(microseconds(1'500));
  EXPECT_EQ(margin.current(), microseconds(30)) << "one stall made every wait spin";
  for (int i = 0; i < 3; ++i) {
    margin.record_lateness(microseconds(400));
  }
  EXPECT_EQ(margin.current(), microseconds(400)) << "the machine keeps waking late";
  for (std::size_t i = 0; i < WakeMargin::remembered; ++i) {
    margin.record_lateness(microseconds(30));
  }
  EXPECT_EQ(margin.current(), microseconds(30)) << "the late wake-ups were never forgotten";
}

}  // namespace
}  // namespace tavori::linux_desktop::testing
