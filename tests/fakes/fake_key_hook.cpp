#include "tests/fakes/fake_key_hook.h"

#include <stdexcept>
#include <thread>

namespace tavori::testing {

void FakeKeyHook::start(std::function<void(Key)> on_press) {
  if (start_fails_) {
    throw std::runtime_error("模拟的键盘钩子无法启动");
  }
  std::lock_guard lock(mutex_);
  on_press_ = std::move(on_press);
}

void FakeKeyHook::stop() {
  std::lock_guard lock(mutex_);
  ++stops_;
  stopped_ = true;
  if (stop_fails_) {
    throw std::runtime_error("模拟的键盘钩子无法停止");
  }
}

void FakeKeyHook::press(Key key) {
  std::thread hook_thread([this, key] {
    std::lock_guard lock(mutex_);
    if (on_press_ && !stopped_) {
      on_press_(key);
    }
  });
  hook_thread.join();
}

}  // namespace tavori::testing
