// The toolkit on a real X server: no display at start, the window as the
// window manager sees it, and an X server that goes away under the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/toolkit.h"
#include "tests/qt/child_process.h"
#include "tests/qt/private_x_server.h"
#include "tests/qt/x_window_client.h"

namespace tavori::qt_test {
namespace {

using namespace std::chrono_literals;

const std::string probe = TAVORI_QT_DISPLAY_PROBE;

// As the program runs it: the X11 platform, chosen by the toolkit.
std::vector<ChildProcess::EnvironmentChange> program_environment(const std::string& display) {
  return {{"DISPLAY", display}, {"QT_QPA_PLATFORM", std::nullopt}};
}

std::uint32_t window_id_from(const std::string& out) {
  const auto at = out.find("ready ");
  return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(out.substr(at + 6)));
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
      make_toolkit(argc, argv);
      ADD_FAILURE() << "a toolkit without a display";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(OnXvfb, TheWindowIsFixedInSizeAndItsCloseButtonReachesTheHandler) {
  PrivateXServer server;
  ChildProcess program({probe, "idle"}, program_environment(server.display()));
  ASSERT_TRUE(program.wait_for_stdout("\n", 20s)) << program.err();
  const std::uint32_t window = window_id_from(program.out());
  ASSERT_NE(window, 0u) << program.out();

  const SizeLimits limits = read_size_limits(server.display(), window);
  EXPECT_TRUE(limits.has_minimum && limits.has_maximum);
  EXPECT_EQ(limits.min_width, 520);
  EXPECT_EQ(limits.min_height, 470);
  EXPECT_EQ(limits.max_width, 520);
  EXPECT_EQ(limits.max_height, 470);

  send_close_request(server.display(), window);  // the probe's handler destroys the window
  const ChildProcess::Ending ending = program.wait_for_end(10s);
  EXPECT_TRUE(ending.exited) << "signal " << ending.status;
  EXPECT_EQ(ending.status, 0) << program.err();
  EXPECT_NE(program.out().find("loop ended"), std::string::npos);
}

TEST(OnXvfb, AnXServerThatGoesAwayEndsTheProgramWithAMessageAndStatusOne) {
  for (const char* mode : {"idle", "posting", "dialog"}) {
    SCOPED_TRACE(mode);
    PrivateXServer server;
    ChildProcess program({probe, mode}, program_environment(server.display()));
    ASSERT_TRUE(program.wait_for_stdout("ready", 20s)) << program.err();

    server.kill_now();
    const ChildProcess::Ending ending = program.wait_for_end(10s);
    EXPECT_TRUE(ending.exited) << "signal or still running: " << ending.status;
    EXPECT_EQ(ending.status, 1);
    EXPECT_NE(program.err().find("与 X 服务器的连接已断开，Tavori 退出。"), std::string::npos)
        << program.err();
    EXPECT_EQ(program.out().find("loop ended"), std::string::npos);
  }
}

}  // namespace
}  // namespace tavori::qt_test
