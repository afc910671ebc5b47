// tavori.exe at no delay at all, under Wine: rounds follow each other as fast
// as the clicks go out, and every press must still land on its own point.
// A move that took effect after its press, or a press sent before its move,
// would land on the other point, the one the pointer came from. Prints how
// many presses landed where they should and how long the runs took.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/synthetic_keys.h"
#include "tests/win32/support/tavori_exe_fixture.h"
#include "tests/win32/support/tavori_exe_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int rounds = 200;
constexpr int runs = 3;

bool at(const POINT& landed, const POINT& point) {
  return landed.x == point.x && landed.y == point.y;
}

using ZeroDelayExe = TavoriExeTest;

TEST_F(ZeroDelayExe, EveryPressLandsOnItsOwnPointRunAfterRun) {
  set_text_of(control(loop_count_field), std::to_wstring(rounds));
  set_text_of(control(step_delay_field), L"0");
  set_text_of(control(loop_delay_field), L"0");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  int on_own_point = 0;
  int on_other_point = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(::testing::Message() << "run " << run);
    const size_t before = other.presses().size();
    const Clock::time_point started = Clock::now();
    ASSERT_TRUE(tap_key(VK_F8));
    ASSERT_TRUE(wait_for_presses(before + 2 * rounds, 30s))
        << "presses received: " << other.presses().size() - before;
    ASSERT_TRUE(wait_for_text(status_line, L"状态：空闲"))
        << "shown instead: " << to_utf8(text_of(control(status_line)));
    const Seconds took = Clock::now() - started;

    const auto presses = other.presses();
    ASSERT_EQ(presses.size(), before + 2 * rounds) << "not one click more than asked";
    for (size_t i = before; i < presses.size(); ++i) {
      const bool delete_turn = (i - before) % 2 == 0;
      const POINT own = delete_turn ? delete_button : confirm_button;
      const POINT other_point = delete_turn ? confirm_button : delete_button;
      on_own_point += at(presses[i].screen, own) ? 1 : 0;
      on_other_point += at(presses[i].screen, other_point) ? 1 : 0;
      EXPECT_TRUE(at(presses[i].screen, own))
          << "press " << i - before << " at " << presses[i].screen.x << ", " << presses[i].screen.y;
    }
    std::printf("run %d: %d rounds in %.2f s\n", run + 1, rounds, took.count());
  }
  std::printf("%d of %d presses on their own point, %d on the other\n", on_own_point,
              2 * rounds * runs, on_other_point);
}

}  // namespace
}  // namespace tavori::win32::testing
