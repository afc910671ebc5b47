#include <windows.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/key_hook.h"
#include "platform/shared/callback_guard.h"
#include "platform/win32/dpi.h"

namespace tavori {
namespace win32 {
namespace {

// A low-level hook is called on the thread that installed it, so the hook
// thread's callback lives here rather than in a global.
thread_local const std::function<void(Key)>* hook_thread_on_press = nullptr;

Key key_of(DWORD virtual_key) {
  switch (virtual_key) {
    case VK_F6:
      return Key::f6;
    case VK_F7:
      return Key::f7;
    case VK_F8:
      return Key::f8;
    case VK_F9:
      return Key::f9;
    default:
      return Key::other;
  }
}

// Sees every key on the desktop: compares, hands on the result and lets the
// key go on at once. Nothing of the key is kept.
LRESULT CALLBACK keyboard_procedure(int code, WPARAM message, LPARAM event) {
  if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
      hook_thread_on_press != nullptr) {
    const Key key = key_of(reinterpret_cast<const KBDLLHOOKSTRUCT*>(event)->vkCode);
    const std::function<void(Key)>& on_press = *hook_thread_on_press;
    run_guarded([&on_press, key] { on_press(key); });
  }
  return CallNextHookEx(nullptr, code, message, event);
}

void run_hook_thread(std::function<void(Key)> on_press, std::promise<DWORD> started) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
  hook_thread_on_press = &on_press;
  const HHOOK hook =
      SetWindowsHookExW(WH_KEYBOARD_LL, &keyboard_procedure, GetModuleHandleW(nullptr), 0);
  if (hook == nullptr) {
    const DWORD error = GetLastError();
    started.set_exception(std::make_exception_ptr(
        std::runtime_error("无法安装全局热键（Windows 错误 " + std::to_string(error) + "）")));
    return;
  }
  started.set_value(GetCurrentThreadId());
  // Windows calls the hook from inside this loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  UnhookWindowsHookEx(hook);
  hook_thread_on_press = nullptr;
}

// WH_KEYBOARD_LL on a thread of its own with its own message loop, so that
// keys reach the program while the UI thread is busy (a test round, a dialog).
class KeyHook final : public tavori::KeyHook {
 public:
  ~KeyHook() override {
    try {
      stop();
    } catch (...) {
      // Leaving anyway; the thread ends with the process.
    }
  }

  void start(std::function<void(Key)> on_press) override {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
      throw std::runtime_error("全局热键已在监听");
    }
    std::promise<DWORD> started;
    std::future<DWORD> thread_id = started.get_future();
    std::thread thread(&run_hook_thread, std::move(on_press), std::move(started));
    try {
      thread_id_ = thread_id.get();
    } catch (...) {
      thread.join();
      throw;
    }
    thread_ = std::move(thread);
  }

  void stop() override {
    std::thread thread;
    {
      const std::lock_guard lock(mutex_);
      if (!thread_.joinable()) {
        return;
      }
      if (!PostThreadMessageW(thread_id_, WM_QUIT, 0, 0)) {
        throw std::runtime_error("无法停止全局热键（Windows 错误 " +
                                 std::to_string(GetLastError()) + "）");
      }
      thread = std::move(thread_);
    }
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // asked from a key callback: the loop ends after it returns
    } else {
      thread.join();
    }
  }

 private:
  std::mutex mutex_;
  std::thread thread_;
  DWORD thread_id_ = 0;
};

}  // namespace
}  // namespace win32

std::shared_ptr<tavori::KeyHook> make_key_hook() {
  win32::adopt_per_monitor_dpi_awareness();
  return std::make_shared<win32::KeyHook>();
}

}  // namespace tavori
