#include "platform/win32/key_delivery.h"

#include <future>
#include <stdexcept>

#include "platform/shared/callback_guard.h"

namespace tavori::win32 {
namespace {

constexpr UINT key_message = WM_APP;

// on_press and the stop flag live on the thread, not in the KeyDelivery: a
// stop from inside on_press leaves the thread to run out after the object.
void run_delivery_thread(std::function<void(Key)> on_press,
                         std::shared_ptr<std::atomic<bool>> stopped, std::promise<DWORD> started) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
  started.set_value(GetCurrentThreadId());
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == key_message && !stopped->load()) {
      const auto key = static_cast<Key>(message.wParam);
      run_guarded([&on_press, key] { on_press(key); });
    }
  }
}

}  // namespace

void hand_on(DWORD thread_id, Key key) noexcept {
  // A full queue (ten thousand keys behind) drops the key: the hook must not wait.
  PostThreadMessageW(thread_id, key_message, static_cast<WPARAM>(key), 0);
}

KeyDelivery::KeyDelivery(std::function<void(Key)> on_press) {
  std::promise<DWORD> started;
  std::future<DWORD> thread_id = started.get_future();
  thread_ = std::thread(&run_delivery_thread, std::move(on_press), stopped_, std::move(started));
  thread_id_ = thread_id.get();
}

KeyDelivery::~KeyDelivery() {
  try {
    stop();
  } catch (...) {
    // Leaving anyway; the thread ends with the process.
  }
}

void KeyDelivery::stop() {
  if (!thread_.joinable()) {
    return;
  }
  stopped_->store(true);
  if (!PostThreadMessageW(thread_id_, WM_QUIT, 0, 0)) {
    throw std::runtime_error("无法停止全局热键（Windows 错误 " + std::to_string(GetLastError()) +
                             "）");
  }
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

}  // namespace tavori::win32
