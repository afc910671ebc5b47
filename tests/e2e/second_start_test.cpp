// What a second start of Tavori does and says, on a private X server: the
// real binary, xdotool as the user's hand, and an X connection of the test's
// own for what the user could do to the first copy (stop it, kill its
// connection).

// gtest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/click_log.h"
#include "tests/support/xvfb_server.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

class SecondStartTest : public ::testing::Test {
 protected:
  void start_server(const std::vector<std::string>& extra_arguments = {}) {
    server_ = std::make_unique<XvfbServer>(extra_arguments);
    x_.reset(XOpenDisplay(server_->display().c_str()));
    ASSERT_NE(x_, nullptr);
  }

  ChildProcess::Options on_display(const std::string& screen = "") const {
    ChildProcess::Options options;
    options.environment.emplace_back("DISPLAY", server_->display() + screen);
    options.merge_stderr = true;
    return options;
  }

  std::unique_ptr<ChildProcess> start_tavori(const std::string& screen = "") const {
    return std::make_unique<ChildProcess>(std::vector<std::string>{TAVORI_PATH},
                                          on_display(screen));
  }

  // A shown window whose name matches `name`, on any screen. xdotool's
  // standard output alone: it warns on its standard error about windows that
  // vanish while it looks.
  std::optional<std::string> wait_for_window(const std::string& name) const {
    ChildProcess::Options options = on_display();
    options.merge_stderr = false;
    ChildProcess search({"xdotool", "search", "--sync", "--onlyvisible", "--name", name}, options);
    return search.read_line(10s);
  }

  // Lines of the output until one holds `text`; false when none did in time.
  static bool wait_for_output(ChildProcess& program, const std::string& text,
                              std::chrono::milliseconds timeout = 5s) {
    const auto give_up = Clock::now() + timeout;
    while (Clock::now() < give_up) {
      const auto line = program.read_line(
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()));
      if (!line) {
        return false;
      }
      if (line->find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // The window holding the one-copy selection, on the first copy's
  // connection for it.
  ::Window selection_holder() const {
    return XGetSelectionOwner(x_.get(), XInternAtom(x_.get(), "_TAVORI_INSTANCE", False));
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<Display, DisplayCloser> x_;
};

void expect_exit_code(ChildProcess& program, int code, std::chrono::milliseconds within) {
  const auto status = program.wait(within);
  ASSERT_TRUE(status) << "still running after " << within.count() << " ms";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), code);
}

// The screens of one display share its pointer and keyboard: a copy on each
// would act on every F8 and every click would land twice.
TEST_F(SecondStartTest, AStartOnAnotherScreenOfTheDisplayDefersToTheFirstAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(start_server({"-screen", "1", "800x600x24"}));
  auto first = start_tavori(".0");
  ASSERT_TRUE(wait_for_window("^Tavori  ")) << "the first window did not appear";

  auto second = start_tavori(".1");
  EXPECT_TRUE(wait_for_output(*second,
                              "Tavori 已在运行，已将它的窗口调到前面。/ Tavori is "
                              "already running; its window has been brought to "
                              "the front."));
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(*second, 0, 3s));
  EXPECT_FALSE(first->wait(0ms)) << "the first copy ended";

  // One round with the default settings: F6, F7, F8, and two clicks only.
  ClickLogger other({600, 100, 600, 600}, server_->display());
  for (const auto& [key, x, y] : {std::tuple{"F6", 700, 200}, std::tuple{"F7", 900, 500}}) {
    ASSERT_EQ(
        run_command({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "key", key}, 10s,
                    on_display()),
        0);
    std::this_thread::sleep_for(200ms);  // read on Tavori's hook thread
  }
  ASSERT_EQ(run_command({"xdotool", "key", "F8"}, 10s, on_display()), 0);
  size_t presses = 0;
  const auto quiet_after = Clock::now() + 7s;  // the countdown of 3 s, then the round
  while (Clock::now() < quiet_after) {
    const auto event = other.next_event(100ms);
    presses += event && event->press ? 1 : 0;
  }
  EXPECT_EQ(presses, 2u);
}

// A stopped (or hung) first copy still holds its place and its window, but
// will not come forward: the user is told so, in a box and on stderr.
TEST_F(SecondStartTest, AStartBesideAStoppedCopyTellsTheUserAndEndsWithAFailure) {
  ASSERT_NO_FATAL_FAILURE(start_server());
  auto first = start_tavori();
  ASSERT_TRUE(wait_for_window("^Tavori  ")) << "the first window did not appear";
  first->send_signal(SIGSTOP);

  const auto started = Clock::now();
  auto second = start_tavori();
  EXPECT_TRUE(wait_for_output(*second, "Tavori 已在运行，但没有响应", 15s));
  const auto box = wait_for_window("^Tavori$");
  ASSERT_TRUE(box) << "no message box";
  EXPECT_LT(Clock::now() - started, 15s) << "the wait for the first copy is bounded";
  EXPECT_FALSE(second->wait(0ms)) << "ended before the user read the box";
  ASSERT_EQ(run_command({SEND_CLOSE_REQUEST_PATH, *box}, 5s, on_display()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(*second, 1, 5s));

  first->send_signal(SIGCONT);
  EXPECT_FALSE(first->wait(500ms)) << "the first copy ended";
}

// xkill on the window that holds the place closes that connection and frees
// the place: the copy must not click on beside a second one.
TEST_F(SecondStartTest, ACopyWhoseSelectionConnectionIsKilledEndsAndTheNextStartRunsAlone) {
  ASSERT_NO_FATAL_FAILURE(start_server());
  auto first = start_tavori();
  ASSERT_TRUE(wait_for_window("^Tavori  ")) << "the first window did not appear";
  const ::Window holder = selection_holder();
  ASSERT_NE(holder, 0u);
  ASSERT_EQ(run_command({"xkill", "-id", std::to_string(holder)}, 5s, on_display()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(*first, 1, 3s));
  EXPECT_TRUE(wait_for_output(*first, "与 X 服务器的连接已断开"));

  auto next = start_tavori();
  ASSERT_TRUE(wait_for_window("^Tavori  ")) << "the next start showed no window";
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(next->wait(0ms)) << "the next start ended by itself";
}

}  // namespace
}  // namespace tavori::testing
