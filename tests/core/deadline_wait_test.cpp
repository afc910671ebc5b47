// The wait's arithmetic on a scripted clock, the same for every system: where
// it stops sleeping, that it never returns before its deadline, and how the
// margin follows the machine's wake-ups.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/shared/deadline_wait.h"
#include "platform/shared/wake_margin.h"

namespace tavori::testing {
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
  void pause() override { now_ += pause_step_; }

  std::vector<TimePoint> sleeps;

 private:
  TimePoint now_{std::chrono::seconds(1000)};
  std::deque<Duration> lateness_;
  Duration pause_step_;
};

WakeMargin margin_after(const std::vector<Duration>& latenesses, WakeMargin margin = {}) {
  for (const Duration late : latenesses) {
    margin.record_lateness(late);
  }
  return margin;
}

std::vector<Duration> times(int count, Duration late) {
  return std::vector<Duration>(static_cast<std::size_t>(count), late);
}

TEST(DeadlineWait, SleepsUntilTheMarginAheadThenWaitsAwakeToTheDeadlineExactly) {
  WakeMargin margin = margin_after(times(20, microseconds(40)));
  ASSERT_EQ(margin.current(), microseconds(40));
  ScriptedTimer timer({microseconds(30)});
  const TimePoint deadline = timer.now() + microseconds(10'000);
  const Duration awake = wait_until(deadline, margin, timer);
  ASSERT_EQ(timer.sleeps.size(), 1u);
  EXPECT_EQ(timer.sleeps[0], deadline - microseconds(40));
  EXPECT_EQ(timer.now(), deadline);  // the first clock reading at or past it
  EXPECT_EQ(awake, microseconds(10));
}

TEST(DeadlineWait, NeverReturnsBeforeTheDeadlineHoweverTheSleepsEnd) {
  // On time, a little late, later than any margin, and a coarse clock whose
  // steps jump over the deadline; with no wake-up known yet and with some.
  const Duration latenesses[] = {Duration::zero(), microseconds(7), microseconds(5'000)};
  const Duration steps[] = {Duration(1), microseconds(1), microseconds(333)};
  for (const WakeMargin& learnt : {WakeMargin{}, margin_after(times(20, microseconds(60)))}) {
    for (const Duration late : latenesses) {
      for (const Duration step : steps) {
        SCOPED_TRACE(::testing::Message()
                     << "margin " << learnt.current().count() << " ns, " << late.count()
                     << " ns late, " << step.count() << " ns steps");
        WakeMargin margin = learnt;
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
}

TEST(DeadlineWait, ADeadlineInsideTheMarginIsWaitedAwakeWithoutSleeping) {
  WakeMargin margin = margin_after(times(20, microseconds(40)));
  ScriptedTimer timer({});
  const TimePoint deadline = timer.now() + microseconds(15);
  wait_until(deadline, margin, timer);
  EXPECT_TRUE(timer.sleeps.empty());
  EXPECT_EQ(timer.now(), deadline);
  EXPECT_EQ(margin.current(), microseconds(40)) << "learnt from a sleep never taken";
}

TEST(DeadlineWait, FirstSleepsAllTheWayAndLearnsHowLateTheSleepReturned) {
  WakeMargin margin;
  ScriptedTimer timer({microseconds(400)});
  const TimePoint deadline = timer.now() + microseconds(50'000);
  EXPECT_EQ(wait_until(deadline, margin, timer), Duration::zero()) << "nothing spent awake";
  EXPECT_EQ(timer.sleeps, std::vector<TimePoint>{deadline});
  EXPECT_EQ(timer.now(), deadline + microseconds(400));
  EXPECT_EQ(margin.current(), microseconds(400));
}

TEST(WakeMargin, TakesTheEarliestTenthOfTheLatestWakeUpsWithinItsBound) {
  // 1..64 µs in a scrambled order, so no order of arrival decides it.
  std::vector<Duration> one_to_64;
  for (int i = 0; i < 64; ++i) {
    one_to_64.push_back(microseconds(1 + (i * 37) % 64));
  }
  // Mostly woken at once, now and then late by the scheduler, as with other
  // work on the machine.
  std::vector<Duration> mostly_prompt;
  for (int i = 0; i < 64; ++i) {
    mostly_prompt.push_back(microseconds(i % 5 == 0 ? 5'000 : 60 + i % 3));
  }
  struct Case {
    const char* machine;
    std::vector<Duration> latenesses;
    Duration margin;
  };
  const Case cases[] = {
      {"none known yet: sleeps all the way", {}, Duration::zero()},
      {"wakes on time", times(50, Duration::zero()), Duration::zero()},
      {"steady", times(50, microseconds(70)), microseconds(70)},
      {"spread: the 7th of 64", one_to_64, microseconds(7)},
      {"few known: the earliest",
       {microseconds(90), microseconds(50), microseconds(80)},
       microseconds(50)},
      {"late wake-ups are not the rule", mostly_prompt, microseconds(60)},
      {"a clock that says early counts as on time", times(50, microseconds(-30)), Duration::zero()},
      {"later than the bound", times(50, microseconds(9'000)), WakeMargin::largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    EXPECT_EQ(margin_after(c.latenesses).current(), c.margin);
  }
}

TEST(WakeMargin, ComesDownWithinAFewPromptWakeUpsAndRisesOnlyWhenLateOnesAreTheRule) {
  const WakeMargin late = margin_after(times(64, microseconds(400)));
  ASSERT_EQ(late.current(), microseconds(400));
  EXPECT_EQ(margin_after(times(7, microseconds(30)), late).current(), microseconds(30));

  const WakeMargin prompt = margin_after(times(64, microseconds(30)));
  EXPECT_EQ(margin_after(times(57, microseconds(400)), prompt).current(), microseconds(30));
  EXPECT_EQ(margin_after(times(58, microseconds(400)), prompt).current(), microseconds(400))
      << "the latest 64 are what counts";
}

}  // namespace
}  // namespace tavori::testing
