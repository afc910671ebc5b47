// The selection that lets one copy of Tavori run per X display: taken by one
// of many at once, whichever screen they start on, freed when its holder
// goes, kept when another client grabs it, and the holder's window found and
// brought forward by a later start once the holder has answered.

// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "platform/x11/single_instance.h"
#include "tests/x11/private_display_test.h"

namespace tavori::x11::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using x11::ForwardOutcome;
using x11::SingleInstance;

// What the program's event loop does for the holder: serve its connection
// whenever it has something to read. `first` runs on the same thread before.
class ServingThread {
 public:
  ServingThread(SingleInstance& holder, std::function<void()> first = {})
      : thread_([this, &holder, first] {
          if (first) {
            first();
          }
          while (!stop_) {
            pollfd connection{holder.connection_number(), POLLIN, 0};
            poll(&connection, 1, 20);
            holder.serve();
          }
        }) {}
  ~ServingThread() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Rounds of many starts let loose at one moment: a check and a take that
// another client could come between would, now and then, give the place to
// two of them or to none.
TEST_F(PrivateDisplayTest, OfManyTakingAtOnceExactlyOneGetsTheSelectionAndItsEndFreesIt) {
  constexpr int rounds = 20;
  constexpr int takers = 8;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<SingleInstance>> taken(takers);
    std::latch go(takers);
    std::vector<std::thread> threads;
    for (auto& slot : taken) {
      threads.emplace_back([&go, &slot] {
        go.arrive_and_wait();
        slot = SingleInstance::take();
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
    auto holder = SingleInstance::take();
    ASSERT_NE(holder, nullptr);
    const Window window = hidden_window();
    ServingThread serving(*holder, [&] {
      std::this_thread::sleep_for(std::max(c.announced_after, 0ms));
      holder->announce_window(window);
    });
    EXPECT_EQ(x11::bring_running_instance_forward(2s), ForwardOutcome::brought_forward);
    EXPECT_TRUE(viewable(window));
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    EXPECT_EQ(focus, window);
  }
}

// A holder that never reads its connection is what a stopped or hung copy
// is: its window exists, but nothing answers and nothing is brought forward.
TEST_F(BringForwardTest, AHolderThatDoesNotAnswerIsToldApartAndLeftAlone) {
  const struct {
    const char* what;
    bool announced;
  } cases[] = {{"window announced", true}, {"no window announced", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto holder = SingleInstance::take();
    ASSERT_NE(holder, nullptr);
    const Window window = hidden_window();
    if (c.announced) {
      holder->announce_window(window);
    }
    const auto asked = Clock::now();
    EXPECT_EQ(x11::bring_running_instance_forward(300ms), ForwardOutcome::not_answering);
    EXPECT_GE(Clock::now() - asked, 300ms);
    EXPECT_LT(Clock::now() - asked, 2s) << "the wait is bounded";
    EXPECT_FALSE(viewable(window));
  }
  EXPECT_EQ(x11::bring_running_instance_forward(300ms), ForwardOutcome::nobody_holds);
}

// Screens of one display share its pointer and keyboard: a copy on each would
// both act on every hotkey.
class TwoScreenTest : public BringForwardTest {
 protected:
  std::vector<std::string> xvfb_arguments() const override {
    return {"-screen", "1", "640x480x24"};
  }
};

TEST_F(TwoScreenTest, ACopyOnOneScreenKeepsAStartOnTheOtherFromRunning) {
  ASSERT_EQ(ScreenCount(display_), 2);
  const std::string display_name = std::getenv("DISPLAY");
  auto holder = SingleInstance::take();
  ASSERT_NE(holder, nullptr);
  const Window window = hidden_window();  // on screen 0
  holder->announce_window(window);
  ServingThread serving(*holder);

  setenv("DISPLAY", (display_name + ".1").c_str(), 1);
  EXPECT_EQ(SingleInstance::take(), nullptr);
  EXPECT_EQ(x11::bring_running_instance_forward(2s), ForwardOutcome::brought_forward);
  setenv("DISPLAY", display_name.c_str(), 1);
  EXPECT_TRUE(viewable(window));
}

// The window manager of the first copy's screen is the one to ask, not one
// of the screen the later start was made on.
TEST_F(TwoScreenTest, AStartOnTheOtherScreenAsksTheWindowManagerOfTheWindowsScreen) {
  const Window root = RootWindow(display_, 0);
  const Window check = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom check_atom = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  for (Window named_on : {check, root}) {
    XChangeProperty(display_, named_on, check_atom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  XSelectInput(display_, root, SubstructureRedirectMask);
  const std::string display_name = std::getenv("DISPLAY");
  auto holder = SingleInstance::take();
  ASSERT_NE(holder, nullptr);
  const Window window = hidden_window();
  holder->announce_window(window);
  ServingThread serving(*holder);

  setenv("DISPLAY", (display_name + ".1").c_str(), 1);
  EXPECT_EQ(x11::bring_running_instance_forward(2s), ForwardOutcome::brought_forward);
  setenv("DISPLAY", display_name.c_str(), 1);
  XSync(display_, False);
  bool asked = false;
  while (!asked && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    asked = event.type == ClientMessage && event.xclient.window == window &&
            event.xclient.message_type == XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  }
  EXPECT_TRUE(asked) << "no _NET_ACTIVE_WINDOW request on the window's root";
}

// A client that sets itself as the owner (by mistake or on purpose) would
// leave the place free for a second copy once it goes.
TEST_F(PrivateDisplayTest, TheHolderTakesTheSelectionBackFromAnotherClient) {
  auto holder = SingleInstance::take();
  ASSERT_NE(holder, nullptr);
  ServingThread serving(*holder);
  const Atom selection = XInternAtom(display_, "_TAVORI_INSTANCE", False);
  const Window holders_window = XGetSelectionOwner(display_, selection);
  const Window intruder =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display_, selection, intruder, CurrentTime);
  XSync(display_, False);
  const auto give_up = Clock::now() + 2s;
  while (XGetSelectionOwner(display_, selection) != holders_window && Clock::now() < give_up) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(XGetSelectionOwner(display_, selection), holders_window);
  XDestroyWindow(display_, intruder);
  XSync(display_, False);
  EXPECT_EQ(SingleInstance::take(), nullptr) << "a second copy got the place";
}

// xkill on the holder's window closes its connection, which frees the
// selection: the copy must not run on without it, beside a second one.
TEST_F(PrivateDisplayTest, AHolderWhoseConnectionIsKilledEndsTheProcess) {
  // In a child process, with connections of its own: the test's connection
  // would be left out of step with the server.
  const auto hold_and_be_killed = [] {
    auto holder = SingleInstance::take();
    Display* killer = XOpenDisplay(nullptr);
    const Atom selection = XInternAtom(killer, "_TAVORI_INSTANCE", False);
    XKillClient(killer, XGetSelectionOwner(killer, selection));
    XSync(killer, False);
    pollfd connection{holder->connection_number(), POLLIN, 0};
    poll(&connection, 1, 5000);
    holder->serve();
    std::_Exit(0);  // still running: the test fails
  };
  EXPECT_EXIT(hold_and_be_killed(), ::testing::ExitedWithCode(1), "与 X 服务器的连接已断开");
}

}  // namespace
}  // namespace tavori::x11::testing
