// The hook thread's lifetime, with a body that waits to be asked to end as a
// key hook's loop does: each way of stopping it, a stop that cannot ask, and a
// body that cannot get ready.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/shared/hook_thread.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto returning_time = 20ms;

// What one body saw, shared with its thread, which may outlive the test's
// own view of it when the thread stops itself.
class Listening {
 public:
  // The body: returns once asked to end, a moment later, as a loop that
  // finishes the event in hand; so a stop that does not wait for the thread
  // finds it still running.
  void run() {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return asks_ > 0; });
    }
    std::this_thread::sleep_for(returning_time);
    const std::lock_guard lock(mutex_);
    returned_ = true;
    changed_.notify_all();
  }

  // Fails its first `refusals` asks, as a stop request the system refuses.
  HookThread::Stopping stopping(int refusals = 0) {
    auto refused = std::make_shared<int>(0);
    return {.ask =
                [this, refusals, refused] {
                  if ((*refused)++ < refusals) {
                    throw std::runtime_error("the request could not be sent");
                  }
                  const std::lock_guard lock(mutex_);
                  ++asks_;
                  changed_.notify_all();
                },
            .then =
                [this] {
                  const std::lock_guard lock(mutex_);
                  ++thens_;
                  then_after_return_ = returned_;
                }};
  }

  bool returned_within(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return returned_; });
  }
  bool returned() { return read(returned_); }
  int asks() { return read(asks_); }
  int thens() { return read(thens_); }
  bool then_after_return() { return read(then_after_return_); }

 private:
  template <typename Field>
  Field read(const Field& field) {
    const std::lock_guard lock(mutex_);
    return field;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int asks_ = 0;
  int thens_ = 0;
  bool returned_ = false;
  bool then_after_return_ = false;
};

enum class Stopper { another_thread, the_body_itself, destruction };

struct StopCase {
  const char* name;
  Stopper stopper;
};

void PrintTo(const StopCase& stop_case, std::ostream* out) {
  *out << stop_case.name;
}

class HookThreadStop : public ::testing::TestWithParam<StopCase> {};

// Asked once, waited for unless the stop comes from the thread itself (which
// cannot wait for itself), and what came with the start ends only after the
// thread did; the thread can then start again.
TEST_P(HookThreadStop, AsksOnceAndEndsTheThreadBeforeWhatCameWithIt) {
  const Stopper stopper = GetParam().stopper;
  auto hook_thread = std::make_unique<HookThread>();
  auto listening = std::make_shared<Listening>();
  HookThread* const stopped_from_body =
      stopper == Stopper::the_body_itself ? hook_thread.get() : nullptr;
  hook_thread->start(
      [listening, stopped_from_body] {
        if (stopped_from_body != nullptr) {
          stopped_from_body->stop();
        }
        listening->run();
      },
      listening->stopping());

  switch (stopper) {
    case Stopper::another_thread:
      hook_thread->stop();
      EXPECT_TRUE(listening->returned()) << "stop() returned before the thread ended";
      EXPECT_TRUE(listening->then_after_return());
      hook_thread->stop();
      break;
    case Stopper::the_body_itself:
      ASSERT_TRUE(listening->returned_within(5s)) << "the stop from the body did not end it";
      hook_thread->stop();
      break;
    case Stopper::destruction:
      hook_thread.reset();
      EXPECT_TRUE(listening->returned()) << "destruction left the thread running";
      EXPECT_TRUE(listening->then_after_return());
      break;
  }
  EXPECT_EQ(listening->asks(), 1);
  EXPECT_EQ(listening->thens(), 1);

  if (hook_thread) {
    auto next = std::make_shared<Listening>();
    hook_thread->start([next] { next->run(); }, next->stopping());
    hook_thread->stop();
    EXPECT_TRUE(next->returned());
  }
}

INSTANTIATE_TEST_SUITE_P(EachStopper, HookThreadStop,
                         ::testing::Values(StopCase{"another_thread", Stopper::another_thread},
                                           StopCase{"the_body_itself", Stopper::the_body_itself},
                                           StopCase{"destruction", Stopper::destruction}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(HookThread, AStopThatCannotAskLeavesTheThreadRunningForTheNextStop) {
  HookThread hook_thread;
  auto listening = std::make_shared<Listening>();
  hook_thread.start([listening] { listening->run(); }, listening->stopping(1));

  EXPECT_THROW(hook_thread.stop(), std::runtime_error);
  EXPECT_FALSE(listening->returned());
  EXPECT_EQ(listening->thens(), 0) << "ended what came with a thread that still runs";
  auto other = std::make_shared<Listening>();
  EXPECT_THROW(hook_thread.start([other] { other->run(); }, other->stopping()), std::runtime_error)
      << "started a second thread beside the running one";

  hook_thread.stop();
  EXPECT_TRUE(listening->returned());
  EXPECT_EQ(listening->asks(), 1);
  EXPECT_EQ(listening->thens(), 1);
}

TEST(HookThread, AStartWhoseBodyCannotGetReadyWaitsForItAndLeavesNothingRunning) {
  HookThread hook_thread;
  auto body_done = std::make_shared<bool>(false);
  EXPECT_THROW(hook_thread.start(
                   [body_done] {
                     std::this_thread::sleep_for(returning_time);
                     *body_done = true;
                   },
                   [&]() -> HookThread::Stopping {
                     throw std::invalid_argument("the body could not get ready");
                   }),
               std::invalid_argument);
  EXPECT_TRUE(*body_done) << "start() threw before the thread ended";

  hook_thread.stop();  // finds nothing to stop

  auto listening = std::make_shared<Listening>();
  hook_thread.start([listening] { listening->run(); }, listening->stopping());
  hook_thread.stop();
  EXPECT_TRUE(listening->returned());
  EXPECT_EQ(listening->thens(), 1);
}

}  // namespace
}  // namespace tavori::testing
