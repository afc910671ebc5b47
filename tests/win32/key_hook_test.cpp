#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/key_hook.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/synthetic_keys.h"

namespace tavori {
namespace {

using namespace std::chrono_literals;
using win32::testing::pump_for;
using win32::testing::pump_until;
using win32::testing::tap_key;

// What the hook delivered, from the hook's thread.
class Deliveries {
 public:
  std::function<void(Key)> callback() {
    return [this](Key key) {
      const std::lock_guard lock(mutex_);
      keys_.push_back(key);
      threads_.push_back(std::this_thread::get_id());
    };
  }
  std::vector<Key> keys() const {
    const std::lock_guard lock(mutex_);
    return keys_;
  }
  std::vector<std::thread::id> threads() const {
    const std::lock_guard lock(mutex_);
    return threads_;
  }
  bool wait_for(size_t count) const {
    return pump_until([&] { return keys().size() >= count; }, 5s);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Key> keys_;
  std::vector<std::thread::id> threads_;
};

TEST(KeyHook, DeliversEveryKeyPressMappedToF6ToF9OrOther) {
  Deliveries deliveries;
  const auto hook = make_key_hook();
  hook->start(deliveries.callback());

  const struct {
    WORD virtual_key;
    bool with_alt;
    std::vector<Key> delivered;
  } presses[] = {
      {VK_F6, false, {Key::f6}},
      {VK_F7, false, {Key::f7}},
      {VK_F8, false, {Key::f8}},
      {VK_F9, false, {Key::f9}},
      {'A', false, {Key::other}},
      {VK_F5, false, {Key::other}},
      {VK_F10, false, {Key::other}},
      {VK_F8, true, {Key::other, Key::f8}},  // Alt, then F8 as a system key
  };
  std::vector<Key> expected;
  for (const auto& press : presses) {
    ASSERT_TRUE(tap_key(press.virtual_key, press.with_alt));
    expected.insert(expected.end(), press.delivered.begin(), press.delivered.end());
  }
  ASSERT_TRUE(deliveries.wait_for(expected.size())) << deliveries.keys().size() << " delivered";
  pump_for(200ms);  // releases would show up by now if they were delivered

  EXPECT_EQ(deliveries.keys(), expected) << "one delivery per press, none per release";
  for (const std::thread::id thread : deliveries.threads()) {
    EXPECT_NE(thread, std::this_thread::get_id()) << "on the hook's own thread";
  }
  hook->stop();
}

TEST(KeyHook, NothingIsDeliveredAfterStopAndStopMayBeRepeated) {
  Deliveries deliveries;
  const auto hook = make_key_hook();
  hook->start(deliveries.callback());
  ASSERT_TRUE(tap_key(VK_F6));
  ASSERT_TRUE(deliveries.wait_for(1));

  hook->stop();
  ASSERT_TRUE(tap_key(VK_F7));
  pump_for(300ms);
  EXPECT_EQ(deliveries.keys(), std::vector<Key>{Key::f6});
  EXPECT_NO_THROW(hook->stop());
}

TEST(KeyHook, AnErrorInTheCallbackDoesNotStopTheHook) {
  Deliveries deliveries;
  const auto record = deliveries.callback();
  bool thrown = false;
  const auto hook = make_key_hook();
  hook->start([&](Key key) {
    if (!thrown) {
      thrown = true;
      throw std::runtime_error("handling F6 failed");
    }
    record(key);
  });
  ASSERT_TRUE(tap_key(VK_F6));
  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(deliveries.wait_for(1));
  EXPECT_EQ(deliveries.keys(), std::vector<Key>{Key::f8});
  hook->stop();
}

TEST(KeyHook, KeysStillReachTheFocusedWindow) {
  const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                    300, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  SetForegroundWindow(edit);
  SetFocus(edit);
  pump_for(100ms);
  if (GetFocus() != edit) {
    DestroyWindow(edit);
    GTEST_SKIP() << "this desktop gave the test window no keyboard focus";
  }
  Deliveries deliveries;
  const auto hook = make_key_hook();
  hook->start(deliveries.callback());

  ASSERT_TRUE(tap_key('K'));
  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(deliveries.wait_for(2));
  EXPECT_TRUE(pump_until(
      [&] {
        wchar_t text[8] = {};
        GetWindowTextW(edit, text, 8);
        return std::wstring(text) == L"k";
      },
      3s))
      << "the hook passed the key on";
  hook->stop();
  DestroyWindow(edit);
}

}  // namespace
}  // namespace tavori
