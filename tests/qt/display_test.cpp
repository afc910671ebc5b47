// The toolkit on a real X server: no display at start, the window as the
// window manager sees it, and an X server that goes away under the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/linux_backends/openers.h"
#include "platform/toolkit.h"
#include "tests/qt/x_window_client.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace tavori::qt::testing {
namespace {

using namespace std::chrono_literals;
using tavori::testing::ChildProcess;
using tavori::testing::XvfbServer;

const std::string probe = TAVORI_QT_DISPLAY_PROBE;

// The probe as the program runs: on X11, stderr with stdout.
ChildProcess::Options on_display(const XvfbServer& server) {
  ChildProcess::Options options;
  options.environment = {{"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", "xcb"}};
  options.merge_stderr = true;
  return options;
}

// The window id from the probe's "ready <id>" line, or 0 if it never came.
std::uint32_t wait_until_ready(ChildProcess& program, std::string& output) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::optional<std::string> line = program.read_line(1s);
    if (line && line->starts_with("ready ")) {
      return static_cast<std::uint32_t>(std::stoul(line->substr(6)));
    }
    if (line) {
      output += *line + "\n";
    }
  }
  return 0;
}

std::string rest_of_output(ChildProcess& program) {
  std::string output;
  while (const std::optional<std::string> line = program.read_line(500ms)) {
    output += *line + "\n";
  }
  return output;
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string unused_display() {
  for (int number = 4000;; ++number) {
    const std::string n = std::to_string(number);
    if (!exists("/tmp/.X11-unix/X" + n) && !exists("/tmp/.X" + n + "-lock")) {
      return ":" + n;
    }
  }
}

TEST(NoDisplay, MakeToolkitThrowsWithAMessageForTheUser) {
  const std::string nobody_there = unused_display();
  struct Case {
    const char* display;  // null: DISPLAY unset
    std::string message;
  };
  const Case cases[] = {
      {nullptr, "无法连接到 X 显示服务器（未设置 DISPLAY）。Tavori 需要图形桌面。"},
      {"", "无法连接到 X 显示服务器（未设置 DISPLAY）。Tavori 需要图形桌面。"},
      {nobody_there.c_str(),
       "无法连接到 X 显示服务器（DISPLAY=" + nobody_there + "）。Tavori 需要图形桌面。"},
      {"no:such:display",
       "无法连接到 X 显示服务器（DISPLAY=no:such:display）。Tavori 需要图形桌面。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    unsetenv("QT_QPA_PLATFORM");
    if (c.display != nullptr) {
      setenv("DISPLAY", c.display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    int argc = 1;
    char name[] = "tavori";
    char* argv[] = {name, nullptr};
    // Qt would abort the process without a display; the check comes first.
    try {
      linux_backends::open_x11_toolkit(argc, argv);
      ADD_FAILURE() << "a toolkit without a display";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(OnXvfb, TheWindowIsFixedInSizeAndItsCloseButtonReachesTheHandler) {
  XvfbServer server;
  ChildProcess program({probe, "idle"}, on_display(server));
  std::string output;
  const std::uint32_t window = wait_until_ready(program, output);
  ASSERT_NE(window, 0u) << output;

  const SizeLimits limits = read_size_limits(server.display(), window);
  EXPECT_TRUE(limits.has_minimum && limits.has_maximum);
  EXPECT_EQ(limits.min_width, 520);
  EXPECT_EQ(limits.min_height, 470);
  EXPECT_EQ(limits.max_width, 520);
  EXPECT_EQ(limits.max_height, 470);

  send_close_request(server.display(), window);  // the probe's handler destroys the window
  const std::optional<int> status = program.wait(10s);
  output += rest_of_output(program);
  ASSERT_TRUE(status) << "still running 10 s after the close request";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  EXPECT_NE(output.find("loop ended"), std::string::npos) << output;
}

TEST(OnXvfb, AnXServerThatGoesAwayEndsTheProgramWithAMessageAndStatusOne) {
  for (const char* mode : {"idle", "posting", "dialog"}) {
    SCOPED_TRACE(mode);
    XvfbServer server;
    ChildProcess program({probe, mode}, on_display(server));
    std::string output;
    ASSERT_NE(wait_until_ready(program, output), 0u) << output;

    server.kill_now();
    const std::optional<int> status = program.wait(10s);
    output += rest_of_output(program);
    ASSERT_TRUE(status) << "still running 10 s after the X server went away";
    ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(output.find("与 X 服务器的连接已断开，Tavori 退出。"), std::string::npos) << output;
    EXPECT_EQ(output.find("loop ended"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace tavori::qt::testing
