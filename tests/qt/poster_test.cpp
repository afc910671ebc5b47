// Posting to the UI thread, one-shot timers, and errors escaping callbacks.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt_test {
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

TEST_F(LoopTest, CallsPostedFromTwoThreadsAllRunOnTheUiThreadInEachThreadsOrder) {
  constexpr int per_thread = 5000;
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<std::pair<int, int>> ran;  // (thread, sequence), UI thread only
  int off_ui_thread = 0;
  std::shared_ptr<Poster> poster = toolkit->poster();

  auto post_all = [&, poster](int thread) {
    for (int i = 0; i < per_thread; ++i) {
      poster->post([&, thread, i] {
        off_ui_thread += std::this_thread::get_id() != ui_thread;
        ran.emplace_back(thread, i);
      });
    }
  };
  std::thread closer([&, poster] {
    std::thread first(post_all, 0);
    std::thread second(post_all, 1);
    first.join();
    second.join();
    poster->post([&] { window->destroy(); });
  });
  run_loop();
  closer.join();

  EXPECT_EQ(off_ui_thread, 0);
  ASSERT_EQ(ran.size(), 2u * per_thread);
  int next[2] = {0, 0};
  int out_of_order = 0;
  for (const auto& [thread, sequence] : ran) {
    out_of_order += sequence != next[thread];
    next[thread] = sequence + 1;
  }
  EXPECT_EQ(out_of_order, 0);
}

TEST_F(LoopTest, PostingAfterTheLoopHasEndedDoesNothing) {
  std::shared_ptr<Poster> poster = toolkit->poster();
  toolkit->after(0ms, [this] { window->destroy(); });
  run_loop();

  bool ran = false;
  poster->post([&] { ran = true; });
  QApplication::processEvents();
  EXPECT_FALSE(ran);

  window.reset();
  toolkit.reset();
  poster->post([&] { ran = true; });  // nothing is left to reach
  EXPECT_FALSE(ran);
}

TEST_F(LoopTest, AWorkerMayGoOnPostingWhileTheToolkitIsTornDown) {
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  int ran = 0;
  std::thread worker([poster = toolkit->poster(), &stop, &posted, &ran] {
    while (!stop) {
      poster->post([&ran] { ++ran; });
      ++posted;
    }
  });
  toolkit->after(50ms, [this] { window->destroy(); });
  run_loop();
  window.reset();
  toolkit.reset();
  const int posted_at_teardown = posted;
  while (posted < posted_at_teardown + 1000) {
    std::this_thread::yield();  // the worker keeps posting into the void
  }
  stop = true;
  worker.join();
  EXPECT_GT(ran, 0);
}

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

  testing::internal::CaptureStderr();
  toolkit->poster()->post([] { throw std::runtime_error("投递的调用出错"); });
  toolkit->after(0ms, [] { throw 42; });
  toolkit->after(5ms, [&] {
    QTest::mouseClick(test_button, Qt::LeftButton);
    QTest::mouseClick(test_button, Qt::LeftButton);
    toolkit->poster()->post([this] { window->destroy(); });
  });
  run_loop();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(clicks, 2);
  EXPECT_NE(errors.find("投递的调用出错"), std::string::npos) << errors;
  EXPECT_NE(errors.find("未知错误"), std::string::npos) << errors;
  EXPECT_NE(errors.find("按钮出错"), std::string::npos) << errors;
}

}  // namespace
}  // namespace tavori::qt_test
