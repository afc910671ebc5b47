// The selection that lets one copy of Tavori run per X screen: taken by one
// of many at once, freed when its holder goes, and the holder's window found
// and brought forward by a later start.

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "platform/x11/instance_selection.h"
#include "tests/x11/private_display_test.h"

namespace tavori::x11::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using x11::InstanceSelection;

// Rounds of many starts let loose at one moment: a check and a take that
// another client could come between would, now and then, give the place to
// two of them or to none.
TEST_F(PrivateDisplayTest, OfManyTakingAtOnceExactlyOneGetsTheSelectionAndItsEndFreesIt) {
  constexpr int rounds = 20;
  constexpr int takers = 8;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<InstanceSelection>> taken(takers);
    std::latch go(takers);
    std::vector<std::thread> threads;
    for (auto& slot : taken) {
      threads.emplace_back([&go, &slot] {
        go.arrive_and_wait();
        slot = InstanceSelection::take();
      });
    }
    for (auto& thread : threads) {
      thread.join();
    }
    // Dropping them closes the winner's connection, which frees the place
    // for the next round.
    ASSERT_EQ(std::count_if(taken.begin(), taken.end(), [](auto& one) { return one != nullptr; }),
              1);
  }
}

class BringForwardTest : public PrivateDisplayTest {
 protected:
  // A top-level window as Tavori's would be, hidden so that its showing again
  // tells that it was brought forward (with no window manager, as here).
  Window hidden_window() {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
    XSync(display_, False);
    return window;
  }

  bool viewable(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return attributes.map_state == IsViewable;
  }
};

TEST_F(BringForwardTest, TheAnnouncedWindowComesForwardAlsoWhenAnnouncedWhileTheLaterStartWaits) {
  const struct {
    const char* when;
    std::chrono::milliseconds announced_after;  // negative: before the later start
  } cases[] = {{"announced before", -1ms}, {"announced while waiting", 300ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    auto holder = InstanceSelection::take();
    ASSERT_NE(holder, nullptr);
    const Window window = hidden_window();
    if (c.announced_after < 0ms) {
      holder->announce_window(window);
    }
    std::thread late_announcer([&] {
      if (c.announced_after >= 0ms) {
        std::this_thread::sleep_for(c.announced_after);
        holder->announce_window(window);
      }
    });
    const bool brought = x11::bring_running_instance_forward(2s);
    late_announcer.join();
    EXPECT_TRUE(brought);
    EXPECT_TRUE(viewable(window));
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    EXPECT_EQ(focus, window);
  }
}

TEST_F(BringForwardTest, WithNoWindowAnnouncedALaterStartWaitsOnlyItsPatience) {
  auto holder = InstanceSelection::take();
  ASSERT_NE(holder, nullptr);
  const auto asked = Clock::now();
  EXPECT_FALSE(x11::bring_running_instance_forward(300ms));
  EXPECT_GE(Clock::now() - asked, 300ms);
  EXPECT_LT(Clock::now() - asked, 2s);

  holder.reset();
  EXPECT_FALSE(x11::bring_running_instance_forward(300ms)) << "nobody holds the selection";
}

}  // namespace
}  // namespace tavori::x11::testing
