// What only the XInput2 key hook does, against a real X server with keys
// typed by xdotool: its own auto-repeat of a held hotkey, no grab of its own,
// an idle thread that sleeps, and no display. The promises every hook keeps
// are in tests/contracts/key_hook_contract_test.cpp.

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/x11/key_hook.h"
#include "tests/contracts/printing.h"
#include "tests/x11/private_display_test.h"
#include "tests/support/process_threads.h"

namespace tavori::x11::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// Keeps what the hook delivers, on the hook's thread, for the test to wait on.
class KeyRecorder {
 public:
  void record(Key key) {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
    arrived_.notify_all();
  }

  // All keys so far, once there are at least `count` or `timeout` has passed.
  std::vector<Key> wait_for(std::size_t count, milliseconds timeout) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return keys_.size() >= count; });
    return keys_;
  }

  std::size_t count() {
    std::lock_guard lock(mutex_);
    return keys_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Key> keys_;
};

// How often a thread gave up the processor of its own accord: a thread that
// sleeps in poll() without a timeout does not add to it while nothing happens.
long voluntary_switches(const std::string& thread_id) {
  std::ifstream status("/proc/self/task/" + thread_id + "/status");
  std::string line;
  const std::string field = "voluntary_ctxt_switches:";
  while (std::getline(status, line)) {
    if (line.starts_with(field)) {
      return std::stol(line.substr(field.size()));
    }
  }
  return -1;
}

// Whether a thread is asleep in poll() within `timeout`: its syscall file
// names the system call it sleeps in, and says "running" while it runs.
bool comes_to_sleep_in_poll(const std::string& thread_id, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    std::ifstream syscall_file("/proc/self/task/" + thread_id + "/syscall");
    long number = -1;
    syscall_file >> number;
#ifdef SYS_poll
    if (number == SYS_poll) {
      return true;
    }
#endif
    if (number == SYS_ppoll) {
      return true;
    }
    std::this_thread::sleep_for(milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

class KeyHookTest : public PrivateDisplayTest {
 protected:
  void SetUp() override {
    PrivateDisplayTest::SetUp();
    hook_ = make_key_hook();
  }
  void TearDown() override {
    hook_->stop();
    hook_.reset();
    PrivateDisplayTest::TearDown();
  }

  void start_recording() {
    hook_->start([recorder = recorder_](Key key) { recorder->record(key); });
  }

  void type(const std::string& keys) { xdotool({"key", keys}); }

  std::shared_ptr<KeyHook> hook_;
  std::shared_ptr<KeyRecorder> recorder_ = std::make_shared<KeyRecorder>();
};

// Raw events carry no auto-repeat; the hook repeats a held hotkey itself,
// at the pace the server is set to (here 200 ms, then every 50 ms).
class KeyHookRepeatTest : public KeyHookTest {
 protected:
  void SetUp() override {
    KeyHookTest::SetUp();
    ASSERT_TRUE(XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 200, 50));
    XSync(display_, False);
    start_recording();
  }

  std::size_t count_of(Key key) {
    const std::vector<Key> keys = recorder_->wait_for(0, milliseconds(0));
    return static_cast<std::size_t>(std::count(keys.begin(), keys.end(), key));
  }
};

// Presses the key first and one more for each 50 ms held past 200 ms.
std::size_t presses_when_held_for(milliseconds held) {
  return held < milliseconds(200) ? 1 : 2 + static_cast<std::size_t>((held.count() - 200) / 50);
}

TEST_F(KeyHookRepeatTest, AHeldHotkeyRepeatsUntilReleased) {
  const Clock::time_point before_down = Clock::now();
  xdotool({"keydown", "F6"});
  const Clock::time_point after_down = Clock::now();
  std::this_thread::sleep_for(milliseconds(500));
  const Clock::time_point before_up = Clock::now();
  xdotool({"keyup", "F6"});
  const Clock::time_point after_up = Clock::now();

  // How long the key was down lies between these, whatever xdotool's start-up took.
  const auto shortest = std::chrono::duration_cast<milliseconds>(before_up - after_down);
  const auto longest = std::chrono::duration_cast<milliseconds>(after_up - before_down);
  const std::size_t held = recorder_->count();
  EXPECT_GE(held + 1, presses_when_held_for(shortest));
  EXPECT_LE(held, presses_when_held_for(longest) + 1);
  EXPECT_GE(held, 5u);
  EXPECT_EQ(count_of(Key::f6), held);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(recorder_->count(), held) << "repeats went on after the key was released";
}

TEST_F(KeyHookRepeatTest, AnotherKeyPressedWhileAHotkeyIsHeldEndsItsRepeat) {
  xdotool({"keydown", "F8"});
  std::this_thread::sleep_for(milliseconds(300));
  type("a");
  const std::size_t f8_before = count_of(Key::f8);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(count_of(Key::f8), f8_before);
  EXPECT_GE(f8_before, 2u);
  xdotool({"keyup", "F8"});
}

TEST_F(KeyHookRepeatTest, NothingRepeatsWhenAutoRepeatIsOff) {
  XAutoRepeatOff(display_);
  XSync(display_, False);
  xdotool({"keydown", "F9"});
  std::this_thread::sleep_for(milliseconds(400));
  xdotool({"keyup", "F9"});
  EXPECT_EQ(recorder_->wait_for(2, milliseconds(200)), std::vector<Key>{Key::f9});
}

TEST_F(KeyHookTest, KeysStillArriveWhileAnotherClientGrabsTheKeyboard) {
  start_recording();
  // The hook itself holds no grab, or this one would fail.
  ASSERT_EQ(XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                          GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(display_, False);
  type("F8");
  EXPECT_EQ(recorder_->wait_for(1, seconds(5)), std::vector<Key>{Key::f8});
  XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
}

TEST_F(KeyHookTest, SleepsWhileNoKeyIsPressed) {
  const std::set<std::string> before = tavori::testing::process_thread_ids();
  start_recording();
  std::string hook_thread;
  for (const std::string& id : tavori::testing::process_thread_ids()) {
    if (!before.contains(id)) {
      hook_thread = id;
    }
  }
  ASSERT_FALSE(hook_thread.empty());
  // On a busy machine the thread may take well over the settling time to
  // reach poll() at all, and its first sleep there must not count as waking.
  ASSERT_TRUE(comes_to_sleep_in_poll(hook_thread, seconds(5)));
  std::this_thread::sleep_for(milliseconds(100));  // let it settle into poll()
  const long switches_before = voluntary_switches(hook_thread);
  std::this_thread::sleep_for(seconds(1));
  EXPECT_EQ(voluntary_switches(hook_thread), switches_before) << "the idle hook thread woke up";
}

TEST(KeyHookWithoutDisplay, StartSaysTheDisplayIsMissing) {
  unsetenv("DISPLAY");
  const std::shared_ptr<KeyHook> hook = make_key_hook();
  try {
    hook->start([](Key) {});
    FAIL() << "start succeeded without a display";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "未设置 DISPLAY 环境变量，找不到 X 服务器，无法监听全局热键。");
  }
  EXPECT_NO_THROW(hook->stop());
}

}  // namespace
}  // namespace tavori::x11::testing
