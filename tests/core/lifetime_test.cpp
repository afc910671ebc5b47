#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

// Closing never waits for a worker: the window goes, the program object goes,
// and a worker still in its wait must find everything it touches alive.
class LifetimeTest : public AppTest {
 protected:
  LifetimeTest() {
    record_targets({10, 10}, {20, 20});
    type(Setting::loop_count, "3");
  }

  void close_and_destroy() {
    window.request_close();
    EXPECT_TRUE(window.destroyed);
    EXPECT_FALSE(inside().running()) << "closing asks the run to stop";
    EXPECT_EQ(hook->stops(), 1);
    app.reset();
  }
};

TEST_F(LifetimeTest, ClosingDuringTheCountdownAbandonsIt) {
  window.click("开始(F8)");
  EXPECT_EQ(status(), "倒计时 3 秒…");
  close_and_destroy();
  toolkit.advance(std::chrono::seconds(5));
  EXPECT_EQ(toolkit.pending_timers(), 0u);
  EXPECT_TRUE(mouse->actions().empty()) << "no worker was launched";
}

class ClosingMidRun : public LifetimeTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ClosingMidRun, LeavesTheWorkerSafe) {
  type(Setting::countdown, "0");
  wait->hold();
  wait->permit(GetParam() - 1);
  window.click("开始(F8)");
  ASSERT_TRUE(wait->wait_until_entered(GetParam()));
  close_and_destroy();
  wait->release_all();  // the worker wakes after everything is gone
  expect_worker_gone();
}

// Held in round 1's first step delay, and in the pause after round 1.
INSTANTIATE_TEST_SUITE_P(HeldWait, ClosingMidRun, ::testing::Values(1u, 3u));

}  // namespace
}  // namespace tavori::testing
