#pragma once

#include <functional>
#include <mutex>

#include "platform/key_hook.h"

namespace tavori::testing {

// A key hook the test presses from another thread, as a real hook delivers.
class FakeKeyHook final : public KeyHook {
 public:
  void start(std::function<void(Key)> on_press) override;
  void stop() override;

  // Delivers one press on a thread of its own and returns once it was handled.
  void press(Key key);
  void fail_start() { start_fails_ = true; }
  void fail_stop() { stop_fails_ = true; }
  int stops() const { return stops_; }
  bool started() const { return static_cast<bool>(on_press_); }

 private:
  std::mutex mutex_;
  std::function<void(Key)> on_press_;
  bool start_fails_ = false;
  bool stop_fails_ = false;
  bool stopped_ = false;
  int stops_ = 0;
};

}  // namespace tavori::testing
