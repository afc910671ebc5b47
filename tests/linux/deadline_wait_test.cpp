// The wait's arithmetic on a scripted clock: where it stops sleeping, that it
// never returns before its deadline, and how the margin follows the machine.

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/linux/deadline_wait.h"
#include "platform/linux/wake_margin.h"

namespace tavori::linux_desktop {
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

TEST(WakeMargin, FollowsHowLateTheMachineWakesWithinItsBounds) {
  struct Case {
    Duration late;
    Duration low;
    Duration high;
  };
  const Case cases[] = {
      // A quiet machine: down to the smallest margin, spending next to nothing awake.
      {Duration::zero(), WakeMargin::smallest, WakeMargin::smallest},
      {microseconds(5), WakeMargin::smallest, WakeMargin::smallest},
      // Steady lateness: the margin settles just above it.
      {microseconds(100), microseconds(100), microseconds(105)},
      {microseconds(700), microseconds(700), microseconds(710)},
      // Later than the bound: held there.
      {microseconds(3'000), WakeMargin::largest, WakeMargin::largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.late.count() << " ns late");
    const Duration settled = margin_after(200, c.late);
    EXPECT_GE(settled, c.low);
    EXPECT_LE(settled, c.high);
  }
}

TEST(WakeMargin, CoversWakeUpsThatVaryBeyondTheirMean) {
  WakeMargin margin;
  for (int i = 0; i < 200; ++i) {
    margin.record_lateness(microseconds(i % 2 == 0 ? 50 : 150));
  }
  // Mean 100 µs, spread 50 µs: every one of them is covered, with room.
  EXPECT_GE(margin.current(), microseconds(250));
  EXPECT_LE(margin.current(), microseconds(350));
}

TEST(WakeMargin, OneLateWakeUpRaisesItAtOnceAndItFallsBackAfterwards) {
  WakeMargin margin;
  for (int i = 0; i < 200; ++i) {
    margin.record_lateness(microseconds(10));
  }
  const Duration quiet = margin.current();
  margin.record_lateness(microseconds(1'000));
  const Duration after_spike = margin.current();
  EXPECT_GE(after_spike, quiet + microseconds(900)) << "the next wait would likely be late too";
  for (int i = 0; i < 40; ++i) {
    margin.record_lateness(microseconds(10));
  }
  EXPECT_LE(margin.current(), quiet + microseconds(5)) << "one stall kept the margin high";
}

}  // namespace
}  // namespace tavori::linux_desktop
