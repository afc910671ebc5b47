#include <system_error>

#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class RunControlTest : public AppTest {
 protected:
  RunControlTest() {
    record_targets({10, 10}, {20, 20});
    type(Setting::countdown, "0");
  }

  // Every status since the run was asked for, from the first one it set.
  Strings statuses_from(size_t first) const {
    return Strings(statuses.begin() + static_cast<long>(first), statuses.end());
  }
};

TEST_F(RunControlTest, OneRoundRunsWithoutPauseAndEndsIdle) {
  window.click("开始(F8)");
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(statuses, (Strings{running_status, "第 1/1 轮…", idle_status}));
  EXPECT_EQ(wait->asked(), (std::vector<double>{0.3, 0.3}));
  EXPECT_EQ(mouse->clicks().size(), 2u);
  EXPECT_FALSE(inside().worker_held());  // joined at the run's end
  EXPECT_FALSE(inside().running());
}

TEST_F(RunControlTest, RoundsAlternateWithPausesAndCountOnTheStatusLine) {
  type(Setting::loop_count, "3");
  type(Setting::step_delay, "0.05");
  window.click("开始(F8)");
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(statuses,
            (Strings{running_status, "第 1/3 轮…", "第 2/3 轮…", "第 3/3 轮…", idle_status}));
  EXPECT_EQ(wait->asked(), (std::vector<double>{0.05, 0.05, 0.8, 0.05, 0.05, 0.8, 0.05, 0.05}));
  EXPECT_EQ(mouse->clicks().size(), 6u);
}

TEST_F(RunControlTest, CountdownCountsOneSecondPerStepThenStarts) {
  type(Setting::countdown, "3");
  window.click("开始(F8)");
  EXPECT_EQ(statuses, (Strings{"倒计时 3 秒后开始…把窗口切到目标软件", "倒计时 3 秒…"}));
  EXPECT_GE(window.repaints, 2);
  window.click("开始(F8)");  // ignored while counting down
  toolkit.advance(999ms);
  EXPECT_EQ(status(), "倒计时 3 秒…");
  toolkit.advance(1ms);
  EXPECT_EQ(status(), "倒计时 2 秒…");
  toolkit.advance(1s);
  EXPECT_EQ(status(), "倒计时 1 秒…");
  EXPECT_FALSE(inside().running());
  EXPECT_TRUE(mouse->actions().empty());
  toolkit.advance(1s);
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(statuses_from(4), (Strings{running_status, "第 1/1 轮…", idle_status}));
  EXPECT_EQ(mouse->clicks().size(), 2u) << "exactly one run came of it";
}

TEST_F(RunControlTest, CountdownTypedBeyondItsRangeCountsAsTyped) {
  type(Setting::countdown, "30");
  window.click("开始(F8)");
  toolkit.advance(29s);
  EXPECT_EQ(status(), "倒计时 1 秒…");
  EXPECT_FALSE(inside().running());
  toolkit.advance(1s);
  EXPECT_TRUE(run_to_idle());
}

// A launcher that fails the first `failures` times it is asked, as
// std::thread does when the system has no thread to give.
ThreadLauncher failing_launcher(int failures) {
  auto left = std::make_shared<int>(failures);
  return [left, real = standard_thread_launcher()](std::function<void()> body) {
    if ((*left)-- > 0) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "线程创建失败");
    }
    return real(std::move(body));
  };
}

// Straight from the start request, and at the end of a countdown.
class WorkerThatCannotStart : public RunControlTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(WorkerThatCannotStart, SaysWhyAndLeavesTheProgramReadyForTheNextStart) {
  make_app(system_random_draw(), failing_launcher(1));
  record_targets({10, 10}, {20, 20});
  type(Setting::countdown, GetParam());
  window.click("开始(F8)");
  toolkit.advance(std::chrono::seconds(1));
  const std::string reason =
      std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                        "线程创建失败")
          .what();
  EXPECT_EQ(status(), "错误：" + reason);
  EXPECT_TRUE(is_idle());
  EXPECT_FALSE(inside().running());
  EXPECT_FALSE(inside().worker_held());
  EXPECT_TRUE(mouse->actions().empty());

  window.click("开始(F8)");  // heard, and this time the worker starts
  toolkit.advance(std::chrono::seconds(1));
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), idle_status);
  EXPECT_EQ(mouse->clicks().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Countdown, WorkerThatCannotStart, ::testing::Values("0", "1"));

TEST_F(RunControlTest, MissingTargetWarnsAndStartsNothing) {
  make_app(system_random_draw());
  window.click("开始(F8)");
  ASSERT_EQ(window.dialogs.size(), 1u);
  EXPECT_EQ(window.dialogs[0].title, "缺少坐标");
  EXPECT_TRUE(is_idle());
  EXPECT_FALSE(inside().worker_held());
}

TEST_F(RunControlTest, StopDuringThePauseBeforeTheLastRoundSkipsIt) {
  type(Setting::loop_count, "2");
  wait->hold();
  wait->permit(2);  // round 1's two step delays
  window.click("开始(F8)");
  ASSERT_TRUE(wait->wait_until_entered(3));  // now in the pause
  toolkit.pump();
  window.click("停止(F9)");
  EXPECT_EQ(status(), "准备停止…");
  window.click("开始(F8)");  // ignored while stopping
  EXPECT_TRUE(window.dialogs.empty());
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), idle_status);
  EXPECT_EQ(mouse->clicks().size(), 2u);
  EXPECT_EQ(wait->asked().size(), 3u) << "the pause is waited out in full";

  window.click("开始(F8)");  // accepted once idle
  EXPECT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks().size(), 6u);
}

TEST_F(RunControlTest, StopDuringTheLastRoundLetsItFinish) {
  type(Setting::loop_count, "2");
  wait->hold();
  wait->permit(3);
  window.click("开始(F8)");
  ASSERT_TRUE(wait->wait_until_entered(4));  // round 2's first step delay
  toolkit.pump();
  window.click("停止(F9)");
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks().size(), 4u);
  EXPECT_EQ(status(), idle_status);
}

TEST_F(RunControlTest, LoopCountIsReadOnceAndTheIntervalAtEachPause) {
  type(Setting::loop_count, "3");
  wait->hold();
  wait->permit(2);
  window.click("开始(F8)");
  ASSERT_TRUE(wait->wait_until_entered(3));  // first pause already asked for 0.8
  type(Setting::loop_count, "1");
  type(Setting::loop_delay, "0.25");
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks().size(), 6u);
  EXPECT_EQ(wait->asked(), (std::vector<double>{0.3, 0.3, 0.8, 0.3, 0.3, 0.25, 0.3, 0.3}));
}

TEST_F(RunControlTest, FieldEmptiedMidRunEndsItWithTheReadingError) {
  type(Setting::loop_count, "3");
  wait->hold();
  wait->permit(1);
  window.click("开始(F8)");
  ASSERT_TRUE(wait->wait_until_entered(2));
  type(Setting::step_delay, "");
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), "错误：点击前延时(秒)为空，请填写数字。");
  EXPECT_EQ(mouse->clicks().size(), 2u);
}

TEST_F(RunControlTest, MouseFailuresEndTheRunWithTheirMessage) {
  const struct {
    FakeMouse::Failure failure;
    std::string status;
  } cases[] = {{FakeMouse::Failure::fail_safe, fail_safe_status},
               {FakeMouse::Failure::other, "错误：模拟鼠标故障"}};
  for (const auto& c : cases) {
    make_app(system_random_draw());
    record_targets({10, 10}, {20, 20});
    const size_t before = mouse->actions().size();
    mouse->fail_at(before + 4, c.failure);  // round 2's first move
    type(Setting::loop_count, "5");
    type(Setting::countdown, "0");
    window.click("开始(F8)");
    ASSERT_TRUE(run_to_idle());
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(mouse->actions().size(), before + 4) << "nothing follows the failure";
    EXPECT_FALSE(inside().running());
  }
}

}  // namespace
}  // namespace tavori::testing
