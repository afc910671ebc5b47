// When the X server goes away, a program using the backend ends at once with
// status 1 and one line for the user, instead of hanging or crashing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace tavori::x11::testing {
namespace {

using tavori::testing::ChildOptions;
using tavori::testing::ChildProcess;
using tavori::testing::XvfbServer;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

class DisplayLossTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DisplayLossTest, TheProgramExitsWithStatusOneAndSaysWhyWithinASecond) {
  XvfbServer server;
  ChildOptions options;
  options.environment = {{"DISPLAY", server.display()}};
  options.merge_stderr = true;
  ChildProcess user({X11_BACKEND_USER_PATH, GetParam()}, options);
  ASSERT_EQ(user.read_line(seconds(5)), "ready");

  const Clock::time_point killed = Clock::now();
  server.kill_now();
  const std::optional<int> status = user.wait(seconds(5));
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - killed);

  ASSERT_TRUE(status.has_value()) << "still running 5 s after the server died";
  EXPECT_LT(took, seconds(1));
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(user.read_line(seconds(1)), "与 X 服务器的连接已断开，Tavori 退出。");
  EXPECT_EQ(user.read_line(milliseconds(100)), std::nullopt) << "more output than the one line";
}

INSTANTIATE_TEST_SUITE_P(WhileMovingOrListening, DisplayLossTest,
                         ::testing::Values("mouse", "hook"));

}  // namespace
}  // namespace tavori::x11::testing
