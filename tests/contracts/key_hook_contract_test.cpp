// The promises of platform/key_hook.h, run against each backend's hook with
// keys typed from outside the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_hook.h"
#include "tests/contracts/key_hook_environment.h"
#include "tests/contracts/printing.h"

namespace tavori::testing::contract {
namespace {

using namespace std::chrono_literals;

// What the hook delivered and on which thread, for the test to wait on.
class KeyRecorder {
 public:
  void record(Key key) {
    const std::lock_guard lock(mutex_);
    keys_.push_back(key);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<Key> keys() const {
    const std::lock_guard lock(mutex_);
    return keys_;
  }
  std::vector<std::thread::id> threads() const {
    const std::lock_guard lock(mutex_);
    return threads_;
  }
  std::size_t count() const {
    const std::lock_guard lock(mutex_);
    return keys_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Key> keys_;
  std::vector<std::thread::id> threads_;
};

class KeyHookContract : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_ = make_key_hook_environment();
    hook_ = environment_->make_key_hook();
  }
  void TearDown() override {
    if (hook_) {
      hook_->stop();
    }
    hook_.reset();
    environment_.reset();
  }

  void start_recording() {
    hook_->start([recorder = recorder_](Key key) { recorder->record(key); });
  }

  // All keys so far, once there are at least `count` or `timeout` has passed.
  std::vector<Key> keys_once(std::size_t count, std::chrono::milliseconds timeout) {
    environment_->wait_until([&] { return recorder_->count() >= count; }, timeout);
    return recorder_->keys();
  }

  // Whether the process is back to these threads within a second.
  bool threads_return_to(const std::set<std::string>& before) {
    return environment_->wait_until([&] { return environment_->thread_ids() == before; }, 1s);
  }

  std::unique_ptr<KeyHookEnvironment> environment_;
  std::shared_ptr<KeyHook> hook_;
  std::shared_ptr<KeyRecorder> recorder_ = std::make_shared<KeyRecorder>();
};

// A hook that sees only the bound shortcuts gets plain F6 to F9 and nothing
// of any other key.
TEST_F(KeyHookContract, TellsF6ToF9ApartWhateverModifiersAreHeldAndAnyOtherKeyIsOther) {
  struct Case {
    const char* typed;
    TypedKey key;
    Held held;
    std::vector<Key> delivered;  // one per key pressed, modifiers included
  };
  const bool every_key = environment_->sees_every_key();
  const std::vector<Key> not_bound = every_key ? std::vector<Key>{Key::other} : std::vector<Key>{};
  std::vector<Case> cases = {
      {"F6", TypedKey::f6, Held::nothing, {Key::f6}},
      {"F7", TypedKey::f7, Held::nothing, {Key::f7}},
      {"F8", TypedKey::f8, Held::nothing, {Key::f8}},
      {"F9", TypedKey::f9, Held::nothing, {Key::f9}},
      {"a", TypedKey::a, Held::nothing, not_bound},
      {"F5", TypedKey::f5, Held::nothing, not_bound},
      {"F10", TypedKey::f10, Held::nothing, not_bound},
  };
  if (every_key) {
    cases.insert(
        cases.end(),
        {{"ctrl+F8", TypedKey::f8, Held::ctrl, {Key::other, Key::f8}},
         {"shift+F9", TypedKey::f9, Held::shift, {Key::other, Key::f9}},
         {"alt+F7", TypedKey::f7, Held::alt, {Key::other, Key::f7}},
         {"alt+F8", TypedKey::f8, Held::alt, {Key::other, Key::f8}}});  // a system key on Windows
  }
  start_recording();
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    environment_->type(c.key, c.held);
    // A key that delivers nothing is given a moment to show it would.
    const std::vector<Key> keys = keys_once(seen + std::max<std::size_t>(c.delivered.size(), 1),
                                            c.delivered.empty() ? 300ms : 5s);
    EXPECT_EQ(
        std::vector<Key>(keys.begin() + static_cast<long>(std::min(seen, keys.size())), keys.end()),
        c.delivered)
        << "one delivery per press, none per release";
    seen = keys.size();
  }
  EXPECT_EQ(keys_once(seen + 1, 200ms).size(), seen) << "an extra key came";
  for (const std::thread::id thread : recorder_->threads()) {
    EXPECT_NE(thread, std::this_thread::get_id()) << "on the hook's own thread";
  }
}

TEST_F(KeyHookContract, StopEndsItsThreadsAndNothingArrivesAfterItEvenWhenCalledTwice) {
  const std::set<std::string> before = environment_->thread_ids();
  start_recording();
  if (environment_->runs_threads_of_its_own()) {
    EXPECT_GT(environment_->thread_ids().size(), before.size()) << "threads of its own";
  }
  environment_->type(TypedKey::f6);
  ASSERT_EQ(keys_once(1, 5s).size(), 1u);

  hook_->stop();
  EXPECT_EQ(environment_->thread_ids(), before);
  environment_->type(TypedKey::f7);
  EXPECT_EQ(keys_once(2, 300ms), std::vector<Key>{Key::f6});
  EXPECT_NO_THROW(hook_->stop());
}

TEST_F(KeyHookContract, StartsAgainAfterStopButNotTwiceAtOnce) {
  start_recording();
  EXPECT_THROW(start_recording(), std::runtime_error);
  hook_->stop();
  start_recording();
  environment_->type(TypedKey::f9);
  EXPECT_EQ(keys_once(1, 5s), std::vector<Key>{Key::f9});
}

TEST_F(KeyHookContract, ACallbackThatThrowsDoesNotEndTheHook) {
  hook_->start([recorder = recorder_](Key key) {
    recorder->record(key);
    throw std::runtime_error("failure inside the callback");
  });
  environment_->type(TypedKey::f6);
  environment_->type(TypedKey::f8);
  EXPECT_EQ(keys_once(2, 5s), (std::vector<Key>{Key::f6, Key::f8}));
}

TEST_F(KeyHookContract, AStopFromInsideTheCallbackEndsTheHook) {
  const std::set<std::string> before = environment_->thread_ids();
  hook_->start([recorder = recorder_, hook = hook_.get()](Key key) {
    recorder->record(key);
    hook->stop();
  });
  environment_->type(TypedKey::f6);
  ASSERT_EQ(keys_once(1, 5s).size(), 1u);
  environment_->type(TypedKey::f7);
  EXPECT_EQ(keys_once(2, 300ms).size(), 1u);
  EXPECT_TRUE(threads_return_to(before)) << "a thread of the hook did not end";
}

TEST_F(KeyHookContract, KeysStillReachTheFocusedWindow) {
  const std::unique_ptr<FocusedWindow> focused = environment_->open_focused_window();
  if (!focused) {
    GTEST_SKIP() << "no window of the test's own holds the keyboard focus on this desktop";
  }
  start_recording();
  environment_->type(TypedKey::k);
  environment_->type(TypedKey::f8);
  EXPECT_EQ(keys_once(2, 5s), (std::vector<Key>{Key::other, Key::f8}));
  EXPECT_TRUE(focused->received(TypedKey::k, 3s)) << "the hook passed the key on";
}

}  // namespace
}  // namespace tavori::testing::contract
