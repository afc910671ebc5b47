// The promises of the Poster in platform/toolkit.h, run against each
// toolkit's poster and event loop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/toolkit.h"
#include "tests/contracts/poster_environment.h"

namespace tavori::testing::contract {
namespace {

using namespace std::chrono_literals;

// A toolkit may keep a reference to argc for as long as it lives.
int test_argc = 1;
char test_program_name[] = "poster_contract";
char* test_argv[] = {test_program_name, nullptr};

class PosterContract : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_ = make_poster_environment();
    toolkit_ = environment_->make_toolkit(test_argc, test_argv);
    window_ = toolkit_->create_window();
  }
  void TearDown() override {
    window_.reset();
    toolkit_.reset();
    environment_.reset();
  }

  // Runs the loop; a loop still running after 20 s is ended as a failure.
  void run_loop() {
    toolkit_->after(20s, [this] {
      ADD_FAILURE() << "the event loop did not end";
      window_->destroy();
    });
    toolkit_->run();
  }

  std::unique_ptr<PosterEnvironment> environment_;
  std::unique_ptr<Toolkit> toolkit_;
  std::unique_ptr<Window> window_;
};

// Half of each thread's calls are queued before the loop runs, the rest
// race with it.
TEST_F(PosterContract, CallsPostedFromTwoThreadsAllRunOnTheUiThreadInEachThreadsOrder) {
  constexpr int per_thread = 5000;
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<std::pair<int, int>> ran;  // (thread, sequence), UI thread only
  int off_ui_thread = 0;
  const std::shared_ptr<Poster> poster = toolkit_->poster();
  std::atomic<int> threads_half_way{0};

  auto post_all = [&, poster](int thread) {
    for (int i = 0; i < per_thread; ++i) {
      poster->post([&, thread, i] {
        off_ui_thread += std::this_thread::get_id() != ui_thread;
        ran.emplace_back(thread, i);
      });
      if (i == per_thread / 2) {
        ++threads_half_way;
      }
    }
  };
  std::thread closer([&, poster] {
    std::thread first(post_all, 0);
    std::thread second(post_all, 1);
    first.join();
    second.join();
    poster->post([this] { window_->destroy(); });
  });
  while (threads_half_way < 2) {
    std::this_thread::yield();
  }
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

// A call that waits in a modal dialog does not hold up the ones after it:
// the dialog's loop runs them, still in order.
TEST_F(PosterContract, PostedCallsKeepTheirOrderWhileOneOfThemShowsADialog) {
  std::vector<std::string> order;
  std::function<void()> close_dialog = [&] {
    if (!environment_->close_modal_dialog()) {
      toolkit_->after(20ms, close_dialog);  // not up yet
    }
  };
  const std::shared_ptr<Poster> poster = toolkit_->poster();
  poster->post([&] {
    order.push_back("A starts");
    window_->show_message(MessageKind::info, "测试完成", "已完成一次：删除→确认");
    order.push_back("A ends");
    window_->destroy();
  });
  poster->post([&] { order.push_back("B"); });
  poster->post([&] {
    order.push_back("C");
    toolkit_->after(50ms, close_dialog);  // the dialog that A waits in
  });
  poster->post([&] { order.push_back("D"); });
  run_loop();
  EXPECT_EQ(order, (std::vector<std::string>{"A starts", "B", "C", "D", "A ends"}));
}

TEST_F(PosterContract, PostingAfterTheLoopHasEndedDoesNothing) {
  const std::shared_ptr<Poster> poster = toolkit_->poster();
  std::atomic<int> ran{0};
  const auto post_here_and_from_a_worker = [&] {
    poster->post([&] { ++ran; });
    std::thread worker([&] { poster->post([&] { ++ran; }); });
    worker.join();
    environment_->handle_pending_events();
  };
  poster->post([this] { window_->destroy(); });
  run_loop();
  post_here_and_from_a_worker();
  EXPECT_EQ(ran, 0) << "the loop has ended";

  window_.reset();
  toolkit_.reset();
  post_here_and_from_a_worker();  // nothing is left to reach
  EXPECT_EQ(ran, 0) << "the toolkit is gone";
}

// The worker ends the loop itself, a thousand calls in, and goes on posting
// through the teardown and after it.
TEST_F(PosterContract, AWorkerMayGoOnPostingWhileTheToolkitIsTornDown) {
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  int ran = 0;
  std::thread worker([this, poster = toolkit_->poster(), &stop, &posted, &ran] {
    while (!stop) {
      poster->post([&ran] { ++ran; });
      if (++posted == 1000) {
        poster->post([this] { window_->destroy(); });
      }
    }
  });
  run_loop();
  window_.reset();
  toolkit_.reset();
  const int posted_at_teardown = posted;
  while (posted < posted_at_teardown + 1000) {
    std::this_thread::yield();  // the worker keeps posting into the void
  }
  stop = true;
  worker.join();
  EXPECT_GE(ran, 1000);
}

}  // namespace
}  // namespace tavori::testing::contract
