// The auto-repeat the hook plays for a held F6..F9, on a clock the test sets.

#include "platform/x11/held_hotkey_repeat.h"

#include <gtest/gtest.h>

namespace tavori::x11::testing {
namespace {

using std::chrono::milliseconds;
using Clock = HeldHotkeyRepeat::Clock;

const RepeatTiming timing{milliseconds(500), milliseconds(40)};
const Clock::time_point t0{};

TEST(HeldHotkeyRepeat, RepeatsAfterTheDelayThenAtTheIntervalUntilReleased) {
  HeldHotkeyRepeat repeat;
  EXPECT_EQ(repeat.next_due(), std::nullopt);
  repeat.pressed(Key::f6, timing, t0);
  EXPECT_EQ(repeat.next_due(), t0 + milliseconds(500));
  EXPECT_EQ(repeat.take_due(t0 + milliseconds(499)), std::nullopt);
  EXPECT_EQ(repeat.take_due(t0 + milliseconds(500)), Key::f6);
  EXPECT_EQ(repeat.take_due(t0 + milliseconds(539)), std::nullopt);
  EXPECT_EQ(repeat.take_due(t0 + milliseconds(541)), Key::f6);
  EXPECT_EQ(repeat.next_due(), t0 + milliseconds(580));

  repeat.released(Key::f6);
  EXPECT_EQ(repeat.next_due(), std::nullopt);
  EXPECT_EQ(repeat.take_due(t0 + milliseconds(2000)), std::nullopt);
}

TEST(HeldHotkeyRepeat, TheLastKeyPressedIsTheOneThatRepeats) {
  struct Case {
    const char* what;
    Key second_key;
    std::optional<RepeatTiming> second_timing;
    std::optional<Key> repeating;
  };
  const Case cases[] = {
      {"another hotkey takes over", Key::f7, timing, Key::f7},
      {"any other key ends it", Key::other, std::nullopt, std::nullopt},
      {"a hotkey the server does not repeat ends it", Key::f8, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldHotkeyRepeat repeat;
    repeat.pressed(Key::f6, timing, t0);
    repeat.pressed(c.second_key, c.second_timing, t0 + milliseconds(100));
    EXPECT_EQ(repeat.take_due(t0 + milliseconds(700)), c.repeating);
  }
}

TEST(HeldHotkeyRepeat, ReleasingAKeyThatNoLongerRepeatsChangesNothing) {
  HeldHotkeyRepeat repeat;
  repeat.pressed(Key::f6, timing, t0);
  repeat.pressed(Key::f7, timing, t0 + milliseconds(100));
  repeat.released(Key::f6);
  EXPECT_EQ(repeat.take_due(t0 + milliseconds(600)), Key::f7);
}

TEST(HeldHotkeyRepeat, AfterFallingBehindItGoesOnAtTheIntervalWithoutABurst) {
  HeldHotkeyRepeat repeat;
  repeat.pressed(Key::f9, timing, t0);
  const Clock::time_point late = t0 + milliseconds(3000);
  EXPECT_EQ(repeat.take_due(late), Key::f9);
  EXPECT_EQ(repeat.take_due(late), std::nullopt);
  EXPECT_EQ(repeat.next_due(), late + milliseconds(40));
}

}  // namespace
}  // namespace tavori::x11::testing
