// Starting Tavori again while it runs, on a private desktop (TavoriDesktop:
// the real binary, the click_logger fixture as the other application, the
// user's hand), with an X connection of the test's own to look at the
// stacking and the keyboard focus.

// gtest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tavori_desktop.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    x_.reset(XOpenDisplay(desktop_.display().c_str()));
    ASSERT_NE(x_, nullptr);
  }

  ChildProcess::Options on_display() const { return desktop_.on_display(/*merge_stderr=*/true); }

  std::unique_ptr<ChildProcess> start_tavori() const { return desktop_.launch(TAVORI_PATH); }

  // xdotool's standard output alone: it warns on its standard error about
  // windows that vanish while it looks, as those of copies that end do.
  ChildProcess::Options for_search() const {
    ChildProcess::Options options = on_display();
    options.merge_stderr = false;
    return options;
  }

  // The id of Tavori's shown window, once there is one.
  std::optional<::Window> wait_for_tavori_window() const {
    const auto line = desktop_.wait_for_tavori_window();
    if (!line) {
      return std::nullopt;
    }
    return std::stoul(*line);
  }

  size_t shown_tavori_windows() const {
    ChildProcess search({"xdotool", "search", "--onlyvisible", "--name", "^Tavori"}, for_search());
    size_t count = 0;
    while (search.read_line(2s)) {
      ++count;
    }
    return count;
  }

  // The top-level window the user sees in front of all others.
  ::Window frontmost_window() const {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(x_.get(), DefaultRootWindow(x_.get()), &root, &parent, &children, &count);
    ::Window front = None;
    for (unsigned i = count; i-- > 0 && front == None;) {  // listed bottom to top
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x_.get(), children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        front = children[i];
      }
    }
    if (children != nullptr) {
      XFree(children);
    }
    return front;
  }

  ::Window keyboard_focus() const {
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x_.get(), &focus, &revert);
    return focus;
  }

  bool viewable(::Window window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x_.get(), window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  // F6, F7, then F8 with the default settings: one round after a
  // three-second countdown. Two copies on the hotkeys click every point twice.
  void expect_one_round_of_clicks(ClickLogger& logger) {
    desktop_.record_targets();
    desktop_.press_key(XK_F8);
    const auto clicks = logger.presses(2, 10s);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].x, TavoriDesktop::delete_point.x);
    EXPECT_EQ(clicks[0].y, TavoriDesktop::delete_point.y);
    EXPECT_EQ(clicks[1].x, TavoriDesktop::confirm_point.x);
    EXPECT_EQ(clicks[1].y, TavoriDesktop::confirm_point.y);
    const auto more = logger.presses(1, 2s);
    EXPECT_TRUE(more.empty()) << "another click at " << more[0].x << "," << more[0].y;
  }

  TavoriDesktop desktop_;
  std::unique_ptr<Display, DisplayCloser> x_;
};

// A second start that did its job: gone at once, and successfully.
void expect_quick_success(ChildProcess& second, Clock::time_point started) {
  const auto status = second.wait(1s);
  ASSERT_TRUE(status) << "the second start still runs after a second";
  EXPECT_LT(Clock::now() - started, 1s);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstWindowForwardAndLeavesTheHotkeysToIt) {
  auto first = start_tavori();
  const auto window = wait_for_tavori_window();
  ASSERT_TRUE(window) << "Tavori's window did not appear";
  // The other application, over the whole screen and so over Tavori too.
  ClickLogger& other = desktop_.show_other_application(
      {}, {0, 0, XvfbServer::screen_width, XvfbServer::screen_height});
  ASSERT_NE(frontmost_window(), *window);

  const auto started = Clock::now();
  ChildProcess second({TAVORI_PATH}, on_display());
  ASSERT_NO_FATAL_FAILURE(expect_quick_success(second, started));
  EXPECT_EQ(frontmost_window(), *window);
  EXPECT_EQ(keyboard_focus(), *window);
  EXPECT_FALSE(first->wait(0ms)) << "the first copy ended";

  expect_one_round_of_clicks(other);
}

TEST_F(SingleInstanceTest, ASecondStartShowsAHiddenFirstWindowAgain) {
  auto first = start_tavori();
  const auto window = wait_for_tavori_window();
  ASSERT_TRUE(window) << "Tavori's window did not appear";
  desktop_.xdotool({"windowunmap", "--sync", std::to_string(*window)});
  ASSERT_FALSE(viewable(*window));

  const auto started = Clock::now();
  ChildProcess second({TAVORI_PATH}, on_display());
  ASSERT_NO_FATAL_FAILURE(expect_quick_success(second, started));
  EXPECT_TRUE(viewable(*window));
  EXPECT_EQ(frontmost_window(), *window);
}

// The test plays an EWMH window manager: it names its check window on the
// root and listens there for requests, as a real one does.
TEST_F(SingleInstanceTest, UnderAWindowManagerASecondStartAsksItToActivateTheFirstWindow) {
  auto first = start_tavori();
  const auto window = wait_for_tavori_window();
  ASSERT_TRUE(window) << "Tavori's window did not appear";
  Display* x = x_.get();
  const ::Window root = DefaultRootWindow(x);
  const ::Window check = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom check_atom = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(x, check, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(x, root, check_atom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XSelectInput(x, root, SubstructureNotifyMask);
  XSync(x, False);

  const auto started = Clock::now();
  ChildProcess second({TAVORI_PATH}, on_display());
  ASSERT_NO_FATAL_FAILURE(expect_quick_success(second, started));

  const Atom active_window = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
  XSync(x, False);  // whatever the server sent us before now has arrived
  std::optional<XClientMessageEvent> request;
  while (!request && XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == ClientMessage && event.xclient.message_type == active_window) {
      request = event.xclient;
    }
  }
  ASSERT_TRUE(request) << "no _NET_ACTIVE_WINDOW request reached the window manager";
  EXPECT_EQ(request->window, *window);
  EXPECT_EQ(request->format, 32);
  EXPECT_EQ(request->data.l[0], 2) << "as the user's own request, from a taskbar";
  EXPECT_NE(request->data.l[1], 0) << "a real server time";
}

// A double double-click, and then some: of the copies started at one moment,
// every one but one ends.
TEST_F(SingleInstanceTest, OfCopiesStartedTogetherOneStaysAndOnlyItClicks) {
  constexpr size_t started = 4;
  std::vector<std::unique_ptr<ChildProcess>> copies;
  for (size_t i = 0; i < started; ++i) {
    copies.push_back(start_tavori());
  }
  ASSERT_TRUE(wait_for_tavori_window()) << "no window appeared";
  const auto running = [&] {
    return std::count_if(copies.begin(), copies.end(), [](auto& copy) { return !copy->wait(0ms); });
  };
  const auto give_up = Clock::now() + 5s;
  while (running() > 1 && Clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(running(), 1);
  for (auto& copy : copies) {
    if (const auto status = copy->wait(0ms)) {
      ASSERT_TRUE(WIFEXITED(*status));
      EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
  }
  EXPECT_EQ(shown_tavori_windows(), 1u);

  ClickLogger& other = desktop_.show_other_application();
  expect_one_round_of_clicks(other);
  EXPECT_EQ(running(), 1);
}

TEST_F(SingleInstanceTest, ACopyThatEndedOrCrashedLeavesTheNextStartFreeToRun) {
  const struct {
    const char* how;
    std::function<void(ChildProcess&, ::Window)> end;
  } endings[] = {
      {"closed",
       [&](ChildProcess& copy, ::Window window) {
         ASSERT_EQ(run_command({SEND_CLOSE_REQUEST_PATH, std::to_string(window)}, 5s, on_display()),
                   0);
         ASSERT_TRUE(copy.wait(5s));
       }},
      {"killed",
       [](ChildProcess& copy, ::Window) {
         copy.send_signal(SIGKILL);
         ASSERT_TRUE(copy.wait(5s));
       }},
  };
  auto copy = start_tavori();
  auto window = wait_for_tavori_window();
  ASSERT_TRUE(window);
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.how);
    ASSERT_NO_FATAL_FAILURE(ending.end(*copy, *window));
    copy = start_tavori();
    window = wait_for_tavori_window();
    ASSERT_TRUE(window) << "the next start showed no window";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(copy->wait(0ms)) << "the next start ended by itself";
  }
}

}  // namespace
}  // namespace tavori::testing
