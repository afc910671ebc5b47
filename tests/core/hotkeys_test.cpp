#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using HotkeyTest = AppTest;

TEST_F(HotkeyTest, F6AndF7ReadThePointerAtThePressAndStoreOnTheUiThread) {
  mouse->set_position({812, 455});
  hook->press(Key::f6);
  mouse->set_position({1, 1});  // moved on before the UI thread got to it
  EXPECT_FALSE(inside().pos_delete()) << "stored only on the UI thread";
  toolkit.pump();
  EXPECT_EQ(inside().pos_delete(), (ScreenPos{812, 455}));
  EXPECT_EQ(inside().delete_var()->get(), "812, 455");

  mouse->set_position({-3, 7});
  hook->press(Key::f7);
  toolkit.pump();
  EXPECT_EQ(inside().pos_confirm(), (ScreenPos{-3, 7}));
  EXPECT_EQ(inside().confirm_var()->get(), "-3, 7");
}

TEST_F(HotkeyTest, F8StartsAndF9StopsLikeTheButtons) {
  hook->press(Key::f8);
  toolkit.pump();
  ASSERT_EQ(window.dialogs.size(), 1u) << "F8 without targets warns as the button does";
  EXPECT_EQ(window.dialogs[0].title, "缺少坐标");

  record_targets({1, 1}, {2, 2});
  type(Setting::loop_count, "2");
  type(Setting::countdown, "0");
  wait->hold();
  hook->press(Key::f8);
  toolkit.pump();
  EXPECT_TRUE(inside().running());
  ASSERT_TRUE(wait->wait_until_entered(1));  // round 1 has begun
  hook->press(Key::f8);                      // ignored while running
  hook->press(Key::f9);
  toolkit.pump();
  EXPECT_EQ(status(), "准备停止…");
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks().size(), 2u);
}

// While idle F9 has nothing to stop; in the countdown it abandons the count
// (tests/core/user_stops_test.cpp).
TEST_F(HotkeyTest, F9WhileIdleDoesNothing) {
  record_targets({1, 1}, {2, 2});
  hook->press(Key::f9);
  toolkit.pump();
  EXPECT_EQ(status(), idle_status);
  EXPECT_TRUE(is_idle());
  EXPECT_TRUE(mouse->clicks().empty());
}

TEST_F(HotkeyTest, TargetsRecordedDuringARunApplyFromTheirNextClick) {
  record_targets({1, 1}, {2, 2});
  type(Setting::loop_count, "2");
  type(Setting::countdown, "0");
  wait->hold();
  wait->permit(1);
  window.click("开始(F8)");
  // Round 1 clicked the delete target and has already aimed at the confirm
  // target: the new targets apply from round 2.
  ASSERT_TRUE(wait->wait_until_entered(2));
  mouse->set_position({7, 7});
  hook->press(Key::f6);
  mouse->set_position({8, 8});
  hook->press(Key::f7);
  toolkit.pump();
  wait->release_all();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(mouse->clicks(), (std::vector<ScreenPos>{{1, 1}, {2, 2}, {7, 7}, {8, 8}}));
}

TEST_F(HotkeyTest, OtherKeysAndFailingHandlersDoNothing) {
  hook->press(Key::other);
  EXPECT_EQ(toolkit.pump(), 0u);

  mouse->fail_position_reads();
  hook->press(Key::f6);  // the error stays on the hook thread and is dropped
  EXPECT_EQ(toolkit.pump(), 0u);
  EXPECT_FALSE(inside().pos_delete());
  hook->press(Key::f9);  // the hook goes on delivering
  EXPECT_EQ(toolkit.pump(), 1u);
}

}  // namespace
}  // namespace tavori::testing
