#include "platform/win32/key_delivery.h"

#include <future>
#include <stdexcept>
#include <string>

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
  auto started = std::make_shared<std::promise<DWORD>>();
  std::future<DWORD> thread_id = started->get_future();
  thread_.start([on_press = std::move(on_press), stopped = stopped_,
                 started] { run_delivery_thread(on_press, stopped, std::move(*started)); },
                [&]() -> HookThread::Stopping {
                  thread_id_ = thread_id.get();
                  return {.ask = [stopped = stopped_, thread = thread_id_] {
                    stopped->store(true);
                    if (!PostThreadMessageW(thread, WM_QUIT, 0, 0)) {
                      throw std::runtime_error("无法停止全局热键（Windows 错误 " +
                                               std::to_string(GetLastError()) + "）");
                    }
                  }};
                });
}

void KeyDelivery::stop() {
  thread_.stop();
}

}  // namespace tavori::win32
