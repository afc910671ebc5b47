// What a second start of Tavori does and says, on a private desktop
// (TavoriDesktop: the real binary, the click_logger fixture as the other
// application, the user's hand), with an X connection of the test's own for
// what the user could do to the first copy (stop it, kill its connection).

// gtest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/tavori_desktop.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void expect_exit_code(ChildProcess& program, int code, std::chrono::milliseconds within) {
  const auto status = program.wait(within);
  ASSERT_TRUE(status) << "still running after " << within.count() << " ms";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), code);
}

// The window holding the one-copy selection: the first copy's connection for it.
::Window selection_holder(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) {
    return 0;
  }
  const ::Window holder = XGetSelectionOwner(x, XInternAtom(x, "_TAVORI_INSTANCE", False));
  XCloseDisplay(x);
  return holder;
}

// The screens of one display share its pointer and keyboard: a copy on each
// would act on every F8 and every click would land twice.
TEST(SecondStartTest, AStartOnAnotherScreenOfTheDisplayDefersToTheFirstAndSaysSo) {
  TavoriDesktop desktop({"-screen", "1", "800x600x24"});
  auto first = desktop.launch(TAVORI_PATH, /*session=*/{}, /*screen=*/0);
  ASSERT_TRUE(desktop.wait_for_tavori_window()) << "the first window did not appear";

  auto second = desktop.launch(TAVORI_PATH, /*session=*/{}, /*screen=*/1);
  EXPECT_TRUE(
      second->read_line_holding("Tavori 已在运行，已将它的窗口调到前面。/ Tavori is "
                                "already running; its window has been brought to "
                                "the front.",
                                5s));
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(*second, 0, 3s));
  EXPECT_FALSE(first->wait(0ms)) << "the first copy ended";

  // One round with the default settings: F6, F7, F8, and two clicks only.
  ClickLogger& other = desktop.show_other_application();
  desktop.record_targets();
  desktop.press_key(XK_F8);
  // The countdown of 3 s, then the round.
  EXPECT_EQ(other.presses(3, 7s).size(), 2u);
}

// A stopped (or hung) first copy still holds its place and its window, but
// will not come forward: the user is told so, in a box and on stderr.
TEST(SecondStartTest, AStartBesideAStoppedCopyTellsTheUserAndEndsWithAFailure) {
  TavoriDesktop desktop;
  desktop.start_tavori(TAVORI_PATH);
  desktop.tavori().send_signal(SIGSTOP);

  const auto started = Clock::now();
  auto second = desktop.launch(TAVORI_PATH);
  EXPECT_TRUE(second->read_line_holding("Tavori 已在运行，但没有响应", 15s));
  const auto box = desktop.wait_for_window("^Tavori$");
  ASSERT_TRUE(box) << "no message box";
  EXPECT_LT(Clock::now() - started, 15s) << "the wait for the first copy is bounded";
  EXPECT_FALSE(second->wait(0ms)) << "ended before the user read the box";
  ASSERT_EQ(run_command({SEND_CLOSE_REQUEST_PATH, *box}, 5s, desktop.on_display()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(*second, 1, 5s));

  desktop.tavori().send_signal(SIGCONT);
  EXPECT_FALSE(desktop.tavori().wait(500ms)) << "the first copy ended";
}

// xkill on the window that holds the place closes that connection and frees
// the place: the copy must not click on beside a second one.
TEST(SecondStartTest, ACopyWhoseSelectionConnectionIsKilledEndsAndTheNextStartRunsAlone) {
  TavoriDesktop desktop;
  desktop.start_tavori(TAVORI_PATH);
  ChildProcess& first = desktop.tavori();
  const ::Window holder = selection_holder(desktop.display());
  ASSERT_NE(holder, 0u);
  ASSERT_EQ(run_command({"xkill", "-id", std::to_string(holder)}, 5s, desktop.on_display()), 0);
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(first, 1, 3s));
  EXPECT_TRUE(first.read_line_holding("与 X 服务器的连接已断开", 5s));

  auto next = desktop.launch(TAVORI_PATH);
  ASSERT_TRUE(desktop.wait_for_tavori_window()) << "the next start showed no window";
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(next->wait(0ms)) << "the next start ended by itself";
}

}  // namespace
}  // namespace tavori::testing
