// The Qt event loop: one-shot timers, a window destroyed before the loop
// runs, and errors escaping callbacks. What every toolkit's poster promises
// is in tests/contracts/poster_contract_test.cpp.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LoopTest : public ToolkitTest {
 protected:
  // Runs the loop; a loop still running after 20 s is ended as a failure.
  void run_loop() {
    toolkit->after(20s, [this] {
      ADD_FAILURE() << "the event loop did not end";
      window->destroy();
    });
    toolkit->run();
  }
};

TEST_F(LoopTest, DestroyBeforeRunMakesRunReturnAtOnce) {
  window->destroy();
  const auto started = Clock::now();
  toolkit->run();
  EXPECT_LT(Clock::now() - started, 1s);
}

TEST_F(LoopTest, TimersFireOnceEachNoEarlierThanAsked) {
  const auto started = Clock::now();
  std::vector<std::pair<int, Clock::duration>> fired;
  toolkit->after(60ms, [&] {
    fired.emplace_back(60, Clock::now() - started);
    toolkit->after(30ms, [this] { window->destroy(); });  // time for a second firing to show
  });
  toolkit->after(20ms, [&] { fired.emplace_back(20, Clock::now() - started); });
  toolkit->after(0ms, [&] { fired.emplace_back(0, Clock::now() - started); });
  run_loop();
  ASSERT_EQ(fired.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const int asked = std::vector{0, 20, 60}[i];
    EXPECT_EQ(fired[i].first, asked);
    EXPECT_GE(fired[i].second, std::chrono::milliseconds(asked));
  }
}

TEST_F(LoopTest, AnErrorEscapingACallbackGoesToStderrAndTheLoopGoesOn) {
  int clicks = 0;
  LayoutNode button;
  button.kind = NodeKind::button;
  button.text = "测试单轮";
  button.action = [&] {
    ++clicks;
    throw std::runtime_error("按钮出错");
  };
  LayoutNode stack;
  stack.children = {button};
  window->build(stack);
  show_window();
  QPushButton* test_button = button_captioned(root_widget(), "测试单轮");
  ASSERT_NE(test_button, nullptr);

  ::testing::internal::CaptureStderr();
  toolkit->poster()->post([] { throw std::runtime_error("投递的调用出错"); });
  toolkit->after(0ms, [] { throw 42; });
  toolkit->after(5ms, [&] {
    QTest::mouseClick(test_button, Qt::LeftButton);
    QTest::mouseClick(test_button, Qt::LeftButton);
    toolkit->poster()->post([this] { window->destroy(); });
  });
  run_loop();
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(clicks, 2);
  EXPECT_NE(errors.find("投递的调用出错"), std::string::npos) << errors;
  EXPECT_NE(errors.find("未知错误"), std::string::npos) << errors;
  EXPECT_NE(errors.find("按钮出错"), std::string::npos) << errors;
}

}  // namespace
}  // namespace tavori::qt::testing
