// Every way the user can take the mouse back, and that no click follows:
// a stop in the countdown, a corner visited at any moment of a run, a click
// point that lies on no screen, and a test round asked for beside a run.

#include <thread>

#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;

constexpr ScreenPos middle{960, 540};

class UserStopsTest : public AppTest {
 protected:
  UserStopsTest() {
    mouse->enable_fail_safe();
    record_targets({100, 100}, {200, 200});
    mouse->set_position(middle);
    type(Setting::loop_count, "3");
  }

  // Nothing clicked, the program idle with `final_status`, the watch over.
  void expect_no_click_and_idle(const std::string& final_status) {
    ASSERT_TRUE(run_to_idle());
    EXPECT_EQ(status(), final_status);
    EXPECT_TRUE(mouse->clicks().empty());
    EXPECT_FALSE(inside().worker_held());
    EXPECT_FALSE(mouse->watching_corners());
  }
};

class StopInTheCountdown : public UserStopsTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(StopInTheCountdown, AbandonsItAndAFreshStartRunsAsBefore) {
  type(Setting::countdown, "3");
  window.click("开始(F8)");
  toolkit.advance(1s);
  ASSERT_EQ(status(), "倒计时 2 秒…");
  if (std::string(GetParam()) == "button") {
    window.click("停止(F9)");
  } else {
    hook->press(Key::f9);
    toolkit.pump();
  }
  EXPECT_EQ(status(), idle_status);
  EXPECT_TRUE(is_idle());
  toolkit.advance(10s);  // the abandoned count's ticks find nothing to do
  expect_no_click_and_idle(idle_status);
  EXPECT_FALSE(inside().running());

  type(Setting::countdown, "1");
  window.click("开始(F8)");
  toolkit.advance(1s);
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), idle_status);
  EXPECT_EQ(mouse->clicks().size(), 6u) << "exactly one run of three rounds";
}

INSTANTIATE_TEST_SUITE_P(ButtonAndHotkey, StopInTheCountdown, ::testing::Values("button", "f9"));

TEST_F(UserStopsTest, StopInACountdownTooLongToWaitOutEndsItAtOnce) {
  type(Setting::countdown, "2147483647");
  window.click("开始(F8)");
  window.click("停止(F9)");
  toolkit.advance(5s);
  expect_no_click_and_idle(idle_status);
}

// Where the run stands when the user's hand reaches a corner and leaves it
// again before the next click is due.
struct CornerVisit {
  const char* name;
  const char* countdown;
  size_t waits_before;  // waits the worker begins before the visit (0: in the countdown)
  size_t clicks_before;
};

class CornerVisitedAndLeft : public UserStopsTest,
                             public ::testing::WithParamInterface<CornerVisit> {};

TEST_P(CornerVisitedAndLeft, EndsTheRunBeforeItsNextClick) {
  const CornerVisit& c = GetParam();
  type(Setting::countdown, c.countdown);
  wait->hold();
  wait->permit(c.waits_before == 0 ? 0 : c.waits_before - 1);
  window.click("开始(F8)");
  if (c.waits_before > 0) {
    ASSERT_TRUE(wait->wait_until_entered(c.waits_before));
  }
  mouse->user_moves_to({1919, 0});
  mouse->user_moves_to({1500, 300});
  wait->release_all();
  toolkit.advance(3s);
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), fail_safe_status);
  EXPECT_EQ(mouse->clicks().size(), c.clicks_before);
  EXPECT_FALSE(mouse->watching_corners());
}

INSTANTIATE_TEST_SUITE_P(Moments, CornerVisitedAndLeft,
                         ::testing::Values(CornerVisit{"InTheCountdown", "2", 0, 0},
                                           CornerVisit{"InTheFirstDelay", "0", 1, 0},
                                           CornerVisit{"InTheSecondDelay", "0", 2, 1},
                                           CornerVisit{"InThePauseBetweenRounds", "0", 3, 2}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(UserStopsTest, PointerInACornerWhenTheStartIsAskedForCountsAsAVisit) {
  type(Setting::countdown, "2");
  mouse->user_moves_to({0, 1079});
  window.click("开始(F8)");
  mouse->user_moves_to(middle);
  toolkit.advance(1s);
  EXPECT_EQ(status(), fail_safe_status) << "shown at the countdown's next tick";
  expect_no_click_and_idle(fail_safe_status);
}

// The watch of one run is not the next one's: a visit ends one run only.
TEST_F(UserStopsTest, ACornerVisitBeforeTheStartIsForgotten) {
  type(Setting::countdown, "0");
  type(Setting::loop_count, "1");
  mouse->user_moves_to({0, 0});
  mouse->user_moves_to(middle);
  window.click("开始(F8)");
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), idle_status);
  EXPECT_EQ(mouse->clicks().size(), 2u);
}

// A target recorded in a corner: the pointer stands there by the program's
// own click, which is no push of the user's.
TEST_F(UserStopsTest, TargetsInCornersAreClickedRoundAfterRound) {
  record_targets({0, 0}, {1919, 1079});
  mouse->set_position(middle);  // the user's hand left the last corner before F8
  type(Setting::countdown, "0");
  window.click("开始(F8)");
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), idle_status);
  EXPECT_EQ(mouse->clicks().size(), 6u);
}

// Jitter near each edge, and a monitor gone since the points were recorded.
struct OffScreenCase {
  const char* name;
  ScreenPos target;
  long long jitter;
  long long drawn;  // what every draw of the jitter gives
  std::vector<MonitorRect> monitors;
  ScreenPos clicked;
};

class ClickPointOnNoScreen : public UserStopsTest,
                             public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(ClickPointOnNoScreen, EndsTheRunNamingThePointAndClicksNothing) {
  const OffScreenCase& c = GetParam();
  make_app([drawn = c.drawn](long long, long long) { return drawn; });
  record_targets(c.target, c.target);
  mouse->set_position(middle);
  mouse->set_monitors(c.monitors);
  type(Setting::jitter_px, std::to_string(c.jitter));
  type(Setting::countdown, "0");
  window.click("开始(F8)");
  expect_no_click_and_idle(std::string("错误：") + OffScreenError(c.clicked).what());
}

const std::vector<MonitorRect> one_monitor{{0, 0, 1920, 1080}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickPointOnNoScreen,
    ::testing::Values(
        OffScreenCase{"JitterPastTheLeftEdge", {3, 500}, 5, -5, one_monitor, {-2, 495}},
        OffScreenCase{"JitterPastTheRightEdge", {1917, 500}, 5, 5, one_monitor, {1922, 505}},
        OffScreenCase{"JitterPastTheTopEdge", {500, 2}, 5, -5, one_monitor, {495, -3}},
        OffScreenCase{"JitterPastTheBottomEdge", {500, 1077}, 5, 5, one_monitor, {505, 1082}},
        OffScreenCase{"HugeJitter", {100, 100}, 100000, -100000, one_monitor, {-99900, -99900}},
        OffScreenCase{
            "MonitorUnpluggedSinceRecording", {2500, 300}, 0, 0, one_monitor, {2500, 300}},
        OffScreenCase{"GapBetweenMonitorsOfDifferentHeights",
                      {1930, 1070},
                      0,
                      0,
                      {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
                      {1930, 1070}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(UserStopsTest, JitterThatStaysOnAMonitorClicksAsDrawn) {
  make_app([](long long, long long) { return 5; });
  record_targets({1914, 1074}, {2000, 100});
  mouse->set_position(middle);
  mouse->set_monitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
  type(Setting::jitter_px, "5");
  type(Setting::countdown, "0");
  type(Setting::loop_count, "1");
  window.click("开始(F8)");
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(status(), idle_status);
  EXPECT_EQ(mouse->clicks(), (std::vector<ScreenPos>{{1919, 1079}, {2005, 105}}));
}

TEST_F(UserStopsTest, TestRoundReportsAPointOnNoScreenByDialog) {
  record_targets({100, 100}, {5000, 100});
  mouse->set_position(middle);
  window.click("测试单轮");
  ASSERT_EQ(window.dialogs.size(), 1u);
  EXPECT_EQ(window.dialogs[0].title, "错误");
  EXPECT_EQ(window.dialogs[0].text, OffScreenError({5000, 100}).what());
  EXPECT_EQ(mouse->clicks().size(), 1u) << "the first click, on the screen, stays made";
  EXPECT_FALSE(mouse->watching_corners());
}

TEST_F(UserStopsTest, TestRoundStopsAtACornerPushedIntoDuringItsDelay) {
  wait->hold();
  std::thread user([&] {
    ASSERT_TRUE(wait->wait_until_entered(1));
    mouse->user_moves_to({0, 0});
    mouse->user_moves_to(middle);
    wait->release_all();
  });
  window.click("测试单轮");
  user.join();
  ASSERT_EQ(window.dialogs.size(), 1u);
  EXPECT_EQ(window.dialogs[0].text, FailSafeError().what());
  EXPECT_TRUE(mouse->clicks().empty());
}

// One stream of clicks: a test round asked for beside a countdown or a run
// would put its clicks between the run's.
TEST_F(UserStopsTest, TestRoundIsIgnoredWhileACountdownOrARunIsUnderWay) {
  type(Setting::countdown, "1");
  window.click("开始(F8)");
  window.click("测试单轮");
  EXPECT_TRUE(mouse->clicks().empty());
  EXPECT_TRUE(window.dialogs.empty());

  wait->hold();
  toolkit.advance(1s);
  ASSERT_TRUE(wait->wait_until_entered(1));
  toolkit.pump();
  ASSERT_EQ(inside().phase(), RunPhase::running);
  window.click("测试单轮");
  EXPECT_TRUE(window.dialogs.empty());
  EXPECT_EQ(wait->asked().size(), 1u) << "only the run's own wait";
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks().size(), 6u);
}

}  // namespace
}  // namespace tavori::testing
