// Clicks in quick succession, as a run with no delays sends them: each must
// land on its own pixel, in order, however little time lies between them.
// Prints what one click_at costs, the time the program adds to every
// click beyond the waits the user set.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/win32/mouse.h"
#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/message_pump.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;
using win32::testing::ClickLogWindow;
using win32::testing::pump_until;

constexpr RECT fixture_area{600, 400, 1000, 700};

TEST(MousePace, BackToBackClicksLandEachOnItsPixelInOrder) {
  const ClickLogWindow fixture(fixture_area);
  const auto mouse = make_mouse();
  mouse->enable_fail_safe();
  // Two targets far apart and two a pixel apart: a click that went out
  // before its move had taken effect would land on the previous target.
  const ScreenPos targets[] = {{610, 410}, {989, 689}, {700, 500}, {701, 501}};
  constexpr int clicks = 60;
  std::vector<Microseconds> costs;
  for (int i = 0; i < clicks; ++i) {
    const Clock::time_point started = Clock::now();
    mouse->click_at(targets[i % 4]);
    costs.push_back(Clock::now() - started);
  }

  ASSERT_TRUE(pump_until([&] { return fixture.presses().size() >= clicks; }, 10s))
      << "presses received: " << fixture.presses().size();
  ASSERT_EQ(fixture.presses().size(), static_cast<size_t>(clicks));
  for (int i = 0; i < clicks; ++i) {
    const POINT landed = fixture.presses()[i].screen;
    EXPECT_EQ((ScreenPos{landed.x, landed.y}), targets[i % 4]) << "click " << i;
  }
  std::sort(costs.begin(), costs.end());
  std::printf("click_at: %.0f us typically, %.0f us at the 90th percentile\n",
              costs[clicks / 2].count(), costs[clicks * 9 / 10].count());
}

}  // namespace
}  // namespace tavori::win32::testing
