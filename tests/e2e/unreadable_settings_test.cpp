// Fields that hold no number, typed as a user would, on a private X server:
// F8 must say why at once and click nothing, whichever field it is.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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

// The fields in the order the Tab key visits them after the two record buttons.
enum Field { loop_count, step_delay, loop_delay, jitter, countdown };

class UnreadableSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>();
    logger_ =
        std::make_unique<ClickLogger>(ClickLogger::Area{600, 100, 600, 600}, server_->display());
    ChildProcess::Options options = on_display();
    options.merge_stderr = true;
    tavori_ = std::make_unique<ChildProcess>(std::vector<std::string>{TAVORI_PATH}, options);
    ChildProcess search({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavori"},
                        on_display());
    const auto window = search.read_line(10s);
    ASSERT_TRUE(window) << "Tavori's window did not appear";
    xdotool({"windowfocus", "--sync", *window});
    std::this_thread::sleep_for(200ms);
  }

  ChildProcess::Options on_display() const {
    ChildProcess::Options options;
    options.environment.emplace_back("DISPLAY", server_->display());
    return options;
  }

  void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(run_command(command, 10s, on_display()), 0);
  }

  void record(const std::string& key, int x, int y) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "key", key});
    std::this_thread::sleep_for(200ms);  // read on Tavori's hook thread
  }

  // Replaces a field's text through the keyboard; the focus walks there by
  // Tab or Shift+Tab from wherever the last edit left it.
  void type_into(Field field, const std::string& text) {
    for (; focus_ < field; ++focus_) {
      xdotool({"key", "Tab"});
    }
    for (; focus_ > field; --focus_) {
      xdotool({"key", "shift+Tab"});
    }
    xdotool({"key", "ctrl+a", "BackSpace"});
    if (!text.empty()) {
      xdotool({"type", text});
    }
  }

  // Lines of Tavori's output until one is `line`; false when none was in time.
  bool wait_for_line(const std::string& line, std::chrono::milliseconds timeout) {
    const auto give_up = Clock::now() + timeout;
    while (
        const auto next = tavori_->read_line(std::max(
            1ms, std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now())))) {
      if (*next == line) {
        return true;
      }
    }
    return false;
  }

  size_t presses_within(std::chrono::milliseconds span) {
    size_t presses = 0;
    const auto until = Clock::now() + span;
    while (Clock::now() < until) {
      const auto event = logger_->next_event(50ms);
      presses += event && event->press ? 1 : 0;
    }
    return presses;
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<ClickLogger> logger_;
  std::unique_ptr<ChildProcess> tavori_;
  int focus_ = -2;  // on the first record button after the window takes the focus
};

TEST_F(UnreadableSettingsTest, F8WithAnyFieldUnreadableSaysWhyAndClicksNothing) {
  record("F6", 700, 200);
  record("F7", 900, 500);
  // Two quick rounds, once the fields are good: a bad interval used to let
  // the first round click before the error.
  type_into(loop_count, "2");
  type_into(step_delay, "0");
  type_into(loop_delay, "0");
  type_into(countdown, "0");

  const struct {
    Field field;
    const char* bad;
    const char* good;
    const char* reason;
  } cases[] = {
      {loop_delay, "abc", "0", "每轮间隔(秒)「abc」不是有效的数字。"},
      {loop_count, "", "2", "循环次数为空，请填写数字。"},
      {step_delay, "1e999", "0", "点击前延时(秒)「1e999」超出可用范围。"},
      {jitter, "abc", "0", "随机抖动(像素)「abc」不是有效的数字。"},
      {countdown, "", "0", "启动倒计时(秒)为空，请填写数字。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    type_into(c.field, c.bad);
    xdotool({"key", "F8"});
    EXPECT_TRUE(wait_for_line(std::string("tavori: ") + c.reason, 5s));
    EXPECT_EQ(presses_within(1s), 0u);
    type_into(c.field, c.good);
  }

  xdotool({"key", "F8"});
  EXPECT_EQ(presses_within(3s), 4u) << "with every field good, the run clicks";
}

}  // namespace
}  // namespace tavori::testing
