/*
 * Checks one round of clicks: the order of waits, moves and clicks, the random offset added to
 * each target, and what the user is told afterwards. Most tests record two targets and press the
 * test-round button, whose round is complete when the click returns, so results are read without
 * pumping. Others call the round or the offset arithmetic directly through the fixture's access
 * object.
 */
#include <climits>
#include <set>

#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using ClickRoundTest = AppTest;
using Strings = std::vector<std::string>;

// Nothing is typed here, so the 0.3 s waits are the default step delay. One wait precedes each
// move, and none stands between a move and its click.
TEST_F(ClickRoundTest, RoundWaitsMovesAndClicksEachTargetInTurn) {
  make_app([](long long, long long) -> long long {
    ADD_FAILURE() << "jitter 0 must draw no random number";
    return 0;
  });
  record_targets({10, 20}, {30, 40});
  window.click("测试单轮");
  EXPECT_EQ(log->entries(), (Strings{"wait 0.3", "move 10,20", "click 10,20", "wait 0.3",
                                     "move 30,40", "click 30,40"}));
}

// The callback records a new confirm target in the middle of the round. A round that copied both
// targets at its start would still click 30,40 second.
TEST_F(ClickRoundTest, ConfirmTargetIsReadAfterTheFirstClick) {
  record_targets({10, 20}, {30, 40});
  mouse->after_each_action([this](const MouseAction& action) {
    if (action.kind == MouseAction::Kind::click && action.pos == ScreenPos{10, 20}) {
      mouse->set_position({55, 66});
      app->capture_confirm();
    }
  });
  window.click("测试单轮");
  EXPECT_EQ(mouse->clicks(), (std::vector<ScreenPos>{{10, 20}, {55, 66}}));
}

// A zero delay is passed on to the wait as 0.0, once per target, rather than skipped.
TEST_F(ClickRoundTest, StepDelayZeroStillWaitsNothingBetweenTheFourActions) {
  record_targets({1, 2}, {3, 4});
  type(Setting::step_delay, "0");
  window.click("测试单轮");
  EXPECT_EQ(wait->asked(), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(mouse->clicks(), (std::vector<ScreenPos>{{1, 2}, {3, 4}}));
}

TEST_F(ClickRoundTest, JitterDrawsXThenYForEachClickAndAddsThem) {
  std::vector<std::pair<long long, long long>> ranges;
  // Four draws, two per click: 100-1 and 200+1 give 99,201, then 300+0 and 400-1 give 300,399.
  std::vector<long long> script = {-1, 1, 0, -1};
  make_app([&](long long low, long long high) {
    ranges.emplace_back(low, high);
    const long long next = script.front();
    script.erase(script.begin());
    return next;
  });
  record_targets({100, 200}, {300, 400});
  type(Setting::jitter_px, "1");
  window.click("测试单轮");
  EXPECT_EQ(ranges, (std::vector<std::pair<long long, long long>>(4, {-1, 1})));
  EXPECT_EQ(mouse->clicks(), (std::vector<ScreenPos>{{99, 201}, {300, 399}}));
}

TEST_F(ClickRoundTest, JitterOfOneReachesEveryOffsetOnBothAxesIndependently) {
  // Both targets are the same point, so the two clicks of each of the 200 rounds can be pooled and
  // measured from 50,50. The draw is the fixture's real random one.
  record_targets({50, 50}, {50, 50});
  type(Setting::jitter_px, "1");
  type(Setting::step_delay, "0");
  for (int i = 0; i < 200; ++i) {
    inside().do_one_round();
  }
  std::set<std::pair<int, int>> offsets;
  for (ScreenPos click : mouse->clicks()) {
    ASSERT_LE(std::abs(click.x - 50), 1);
    ASSERT_LE(std::abs(click.y - 50), 1);
    offsets.emplace(click.x - 50, click.y - 50);
  }
  // 400 clicks miss one of the nine pairs with odds near 1e-19.
  EXPECT_EQ(offsets.size(), 9u);
}

// Sums beyond int stop at its limits. At the high end x would pass INT_MAX and is held there,
// while y is INT_MIN + 1 + INT_MAX, exactly 0. At the low end x is held at INT_MIN and 5 - INT_MAX
// still fits. A negative jitter leaves the position as it was.
TEST_F(ClickRoundTest, HugeJitterNeverOverflowsAPosition) {
  make_app([](long long, long long high) { return high; });
  EXPECT_EQ(inside().with_jitter({INT_MAX - 1, INT_MIN + 1}, INT_MAX), (ScreenPos{INT_MAX, 0}));
  make_app([](long long low, long long) { return low; });
  EXPECT_EQ(inside().with_jitter({INT_MIN + 1, 5}, INT_MAX), (ScreenPos{INT_MIN, 5 - INT_MAX}));
  EXPECT_EQ(inside().with_jitter({7, 8}, -4), (ScreenPos{7, 8}));
}

TEST_F(ClickRoundTest, BothSettingsAreReadBeforeAnythingMoves) {
  record_targets({1, 1}, {2, 2});
  // Each pass first restores both fields to valid text, so just one is broken at a time. The log
  // is checked after both passes: not even the first wait may have happened.
  for (Setting broken : {Setting::step_delay, Setting::jitter_px}) {
    type(Setting::step_delay, "0.3");
    type(Setting::jitter_px, "0");
    type(broken, "x");
    window.dialogs.clear();
    window.click("测试单轮");
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_EQ(window.dialogs[0].kind, MessageKind::error);
    EXPECT_EQ(window.dialogs[0].title, "错误");
    EXPECT_NE(window.dialogs[0].text.find("「x」不是有效的数字。"), std::string::npos);
  }
  EXPECT_TRUE(log->entries().empty());
}

struct TestRoundCase {
  const char* name;
  bool both_targets;
  // The number is the zero-based index of the mouse action that fails: 0 and 2 are the moves, 1
  // and 3 the clicks. Failing at 2 therefore leaves one click made, failing at 1 none.
  std::optional<std::pair<size_t, FakeMouse::Failure>> failure;
  MessageKind kind;
  std::string title;
  std::string text;
  size_t clicks;
};

class TestRoundDialogs : public AppTest, public ::testing::WithParamInterface<TestRoundCase> {};

TEST_P(TestRoundDialogs, ReportTheOutcome) {
  const TestRoundCase& c = GetParam();
  mouse->set_position({5, 6});
  window.click("记录(F6)");
  if (c.both_targets) {
    window.click("记录(F7)");
  }
  if (c.failure) {
    mouse->fail_at(c.failure->first, c.failure->second);
  }
  window.click("测试单轮");
  ASSERT_EQ(window.dialogs.size(), 1u);
  EXPECT_EQ(window.dialogs[0].kind, c.kind);
  EXPECT_EQ(window.dialogs[0].title, c.title);
  EXPECT_EQ(window.dialogs[0].text, c.text);
  EXPECT_EQ(mouse->clicks().size(), c.clicks) << "a click made before a failure stays made";
  EXPECT_EQ(status(), idle_status) << "the test round leaves the status line alone";
}

// GoogleTest would otherwise print a failing case as raw bytes.
void PrintTo(const TestRoundCase& c, std::ostream* out) {
  *out << c.name;
}

using F = FakeMouse::Failure;
// The closing lambda turns each case's name into part of the test's name, so names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestRoundDialogs,
    ::testing::Values(TestRoundCase{"OneTargetMissing", false, std::nullopt, MessageKind::warning,
                                    "缺少坐标", "请先记录删除与确认两个坐标（F6/F7）。", 0},
                      TestRoundCase{"Done", true, std::nullopt, MessageKind::info, "测试完成",
                                    "已完成一次：删除→确认", 2},
                      TestRoundCase{"CornerBeforeSecondMove", true,
                                    std::pair{size_t{2}, F::fail_safe}, MessageKind::error, "错误",
                                    FailSafeError().what(), 1},
                      TestRoundCase{"MouseFailsOnFirstClick", true, std::pair{size_t{1}, F::other},
                                    MessageKind::error, "错误", "模拟鼠标故障", 0}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tavori::testing
