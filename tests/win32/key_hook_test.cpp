// What keeps the Windows hotkeys alive: the hook answers Windows at once
// whatever the program does with a key, and a hook Windows took away comes
// back. What every backend's hook promises is in
// tests/contracts/key_hook_contract_test.cpp.
#include "platform/win32/key_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/contracts/key_hook_environment.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
namespace contract = tavori::testing::contract;
using contract::KeyHookEnvironment;
using contract::TypedKey;

// Keys and notes as the hook hands them over, from its threads.
class Received {
 public:
  void key(Key key) {
    const std::lock_guard lock(mutex_);
    keys_.push_back(key);
  }
  void note(const std::string& note) {
    const std::lock_guard lock(mutex_);
    notes_.push_back(note);
  }
  std::vector<Key> keys() const {
    const std::lock_guard lock(mutex_);
    return keys_;
  }
  std::vector<std::string> notes() const {
    const std::lock_guard lock(mutex_);
    return notes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Key> keys_;
  std::vector<std::string> notes_;
};

class WindowsKeyHook : public ::testing::Test {
 protected:
  void TearDown() override {
    if (hook_) {
      hook_->stop();
    }
  }

  void start(KeyHookSettings settings) {
    settings.tell = [received = received_](const std::string& note) { received->note(note); };
    hook_ = make_key_hook(std::move(settings));
    hook_->start([received = received_](Key key) { received->key(key); });
  }

  bool f9_arrives(std::chrono::milliseconds timeout) {
    const size_t before = received_->keys().size();
    environment_->type(TypedKey::f9);
    return environment_->wait_until([&] { return received_->keys().size() > before; }, timeout);
  }

  // Types F9 now and then until one arrives or the time is up.
  bool f9_arrives_again_within(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (f9_arrives(200ms)) {
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<KeyHookEnvironment> environment_ = contract::make_key_hook_environment();
  std::shared_ptr<Received> received_ = std::make_shared<Received>();
  std::shared_ptr<tavori::KeyHook> hook_;
};

// Windows waits for a low-level hook before the key goes on, up to
// LowLevelHooksTimeout, and drops a hook that keeps it waiting. Wine waits far
// less and drops nothing: a hook made to sleep three seconds on F6 still
// passes this test there. Under Wine it shows that keys typed while on_press
// is busy go on to the focused window, and reach the program later, none lost
// and in order.
TEST_F(WindowsKeyHook, KeysGoOnAtOnceWhileTheProgramIsStillBusyWithAnEarlierOne) {
  const std::unique_ptr<contract::FocusedWindow> focused = environment_->open_focused_window();
  if (!focused) {
    GTEST_SKIP() << "this desktop gave the test window no keyboard focus";
  }
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto delivered = std::make_shared<Received>();
  hook_ = make_key_hook(KeyHookSettings{});
  hook_->start([delivered, released](Key key) {
    delivered->key(key);
    released.wait();  // as on_press waits for the mouse while a click holds it
  });

  environment_->type(TypedKey::f6);
  ASSERT_TRUE(environment_->wait_until([&] { return !delivered->keys().empty(); }, 5s));
  environment_->type(TypedKey::k);
  EXPECT_TRUE(focused->received(TypedKey::k, 1s)) << "the letter waited for the busy program";

  release.set_value();
  EXPECT_TRUE(environment_->wait_until([&] { return delivered->keys().size() == 2; }, 5s));
  EXPECT_EQ(delivered->keys(), (std::vector<Key>{Key::f6, Key::other})) << "none lost, in order";
}

TEST_F(WindowsKeyHook, AHookWindowsTookAwayIsBackWithinTheRenewalPeriod) {
  KeyHookSettings settings;
  settings.renewal_period = 1000ms;
  start(settings);
  ASSERT_TRUE(f9_arrives(5s));

  ASSERT_TRUE(remove_hook_unnoticed());
  EXPECT_FALSE(f9_arrives(300ms)) << "the hook was still in place";
  EXPECT_TRUE(f9_arrives_again_within(5s));
  EXPECT_TRUE(received_->notes().empty()) << "nothing the user needs to hear";
}

// The user hears once that the hotkeys may be gone while Windows refuses a
// fresh hook, and once that they are back.
TEST_F(WindowsKeyHook, TheUserIsToldWhenNoFreshHookCanBeHadAndWhenOneIsBack) {
  auto refusing = std::make_shared<std::atomic<bool>>(false);
  KeyHookSettings settings;
  settings.renewal_period = 100ms;
  settings.install = [refusing](HOOKPROC procedure) {
    if (refusing->load()) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return HHOOK{nullptr};
    }
    return install_low_level_keyboard_hook(procedure);
  };
  start(settings);
  refusing->store(true);
  ASSERT_TRUE(remove_hook_unnoticed());
  ASSERT_TRUE(environment_->wait_until([&] { return !received_->notes().empty(); }, 5s));
  environment_->wait_until([] { return false; }, 500ms);  // several refused renewals
  ASSERT_EQ(received_->notes().size(), 1u) << "told once, not at every renewal";
  EXPECT_EQ(received_->notes()[0],
            "注意：无法重新安装全局热键（Windows 错误 8），F6–F9 可能已失效；"
            "请用窗口中的按钮，或把鼠标移到屏幕角落急停。");
  EXPECT_FALSE(f9_arrives(300ms));

  refusing->store(false);
  EXPECT_TRUE(f9_arrives_again_within(5s));
  EXPECT_EQ(received_->notes(),
            (std::vector<std::string>{received_->notes()[0], "全局热键已恢复。"}));
}

TEST(WindowsKeyHookRemoval, FindsNoHookWhenNoneRuns) {
  EXPECT_FALSE(remove_hook_unnoticed());
}

}  // namespace
}  // namespace tavori::win32::testing
