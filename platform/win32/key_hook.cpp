#include "platform/win32/key_hook.h"

#include <atomic>
#include <future>
#include <stdexcept>

#include "platform/shared/hook_thread.h"
#include "platform/win32/dpi.h"
#include "platform/win32/key_delivery.h"

namespace tavori {
namespace win32 {
namespace {

// The hook thread's own messages, besides WM_TIMER and WM_QUIT.
constexpr UINT remove_unnoticed_message = WM_APP + 1;

// A low-level hook is called on the thread that installed it, so the hook
// thread's delivery target lives here rather than in a global. Written before
// the hook goes in, read only inside the hook procedure.
thread_local DWORD hook_thread_delivery = 0;

// The process's hook thread, for remove_hook_unnoticed().
std::atomic<DWORD> running_hook_thread{0};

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

// Sees every key on the desktop: compares, posts the result and lets the key
// go on at once. It takes no lock and waits for nothing, so it answers well
// within LowLevelHooksTimeout, past which Windows drops a hook for good.
// Nothing of the key is kept.
LRESULT CALLBACK keyboard_procedure(int code, WPARAM message, LPARAM event) {
  if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
      hook_thread_delivery != 0) {
    hand_on(hook_thread_delivery, key_of(reinterpret_cast<const KBDLLHOOKSTRUCT*>(event)->vkCode));
  }
  return CallNextHookEx(nullptr, code, message, event);
}

std::string windows_error_text(DWORD error) {
  return "（Windows 错误 " + std::to_string(error) + "）";
}

// Keeps the hook in place for as long as the thread runs.
//
// Windows drops a low-level hook that once answered too slowly, without a
// word to its owner (a busy machine is enough, or a debugger), and offers no
// way to ask whether a hook is still in place. So the thread does not ask: on
// a timer it installs a fresh hook and only then takes out the old one, which
// fails harmlessly when Windows already took it. Hotkeys lost that way come
// back within one period; the swap itself loses no key, since the hook is
// called only while this thread waits for messages, never between the two
// calls. Two system calls a second cost nothing a user could notice.
class HookKeeper {
 public:
  HookKeeper(const KeyHookSettings& settings, HHOOK first)
      : settings_(settings), hook_(first), renewal_timer_(start_timer()) {}
  ~HookKeeper() {
    KillTimer(nullptr, renewal_timer_);
    UnhookWindowsHookEx(hook_);
  }
  HookKeeper(const HookKeeper&) = delete;
  HookKeeper& operator=(const HookKeeper&) = delete;

  // Handles the thread's messages until WM_QUIT.
  void run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (message.message == WM_TIMER && message.hwnd == nullptr &&
          message.wParam == renewal_timer_) {
        renew();
      } else if (message.message == remove_unnoticed_message) {
        remove_unnoticed(reinterpret_cast<HANDLE>(message.lParam));
      }
    }
  }

 private:
  UINT_PTR start_timer() const {
    return SetTimer(nullptr, 0, static_cast<UINT>(settings_.renewal_period.count()), nullptr);
  }

  void renew() {
    const HHOOK fresh = settings_.install(&keyboard_procedure);
    if (fresh == nullptr) {
      // The old hook may still be in place; keep it and try again next time.
      const DWORD error = GetLastError();
      if (!lost_) {
        lost_ = true;
        tell("注意：无法重新安装全局热键" + windows_error_text(error) +
             "，F6–F9 可能已失效；请用窗口中的按钮，或把鼠标移到屏幕角落急停。");
      }
      return;
    }
    UnhookWindowsHookEx(hook_);
    hook_ = fresh;
    if (lost_) {
      lost_ = false;
      tell("全局热键已恢复。");
    }
  }

  void remove_unnoticed(HANDLE done) {
    UnhookWindowsHookEx(hook_);  // hook_ stays: the thread must not know
    KillTimer(nullptr, renewal_timer_);
    renewal_timer_ = start_timer();
    SetEvent(done);
  }

  void tell(const std::string& note) const {
    if (settings_.tell) {
      try {
        settings_.tell(note);
      } catch (...) {
        // The hotkeys matter more than the note.
      }
    }
  }

  const KeyHookSettings& settings_;
  HHOOK hook_;
  UINT_PTR renewal_timer_;
  bool lost_ = false;
};

void run_hook_thread(const KeyHookSettings& settings, DWORD delivery_thread,
                     std::promise<DWORD>& started) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
  hook_thread_delivery = delivery_thread;
  const HHOOK hook = settings.install(&keyboard_procedure);
  if (hook == nullptr) {
    started.set_exception(std::make_exception_ptr(
        std::runtime_error("无法安装全局热键" + windows_error_text(GetLastError()))));
    return;
  }
  HookKeeper keeper(settings, hook);
  running_hook_thread.store(GetCurrentThreadId());
  started.set_value(GetCurrentThreadId());
  keeper.run();
  DWORD self = GetCurrentThreadId();
  running_hook_thread.compare_exchange_strong(self, 0);
}

// The hook thread ends first, so no key is handed on to a delivery that has
// stopped; it never waits for the delivery thread, so a stop from inside
// on_press cannot deadlock.
HookThread::Stopping stopping(DWORD hook_thread, std::shared_ptr<KeyDelivery> delivery) {
  return {.ask =
              [hook_thread] {
                if (!PostThreadMessageW(hook_thread, WM_QUIT, 0, 0)) {
                  throw std::runtime_error("无法停止全局热键" + windows_error_text(GetLastError()));
                }
              },
          .then = [delivery = std::move(delivery)] { delivery->stop(); }};
}

// WH_KEYBOARD_LL on a thread of its own with its own message loop, so that
// keys reach the program while the UI thread is busy (a test round, a
// dialog), and a second thread that delivers them, so that whatever on_press
// waits for never holds up the hook.
class KeyHook final : public tavori::KeyHook {
 public:
  explicit KeyHook(KeyHookSettings settings) : settings_(std::move(settings)) {}

  void start(std::function<void(Key)> on_press) override {
    auto delivery = std::make_shared<KeyDelivery>(std::move(on_press));
    auto started = std::make_shared<std::promise<DWORD>>();
    std::future<DWORD> hook_thread = started->get_future();
    // start() returns once the hook is in place, or throws why it is not.
    thread_.start([settings = settings_, delivery_thread = delivery->thread_id(),
                   started] { run_hook_thread(settings, delivery_thread, *started); },
                  [&] { return stopping(hook_thread.get(), delivery); });
  }

  void stop() override { thread_.stop(); }

 private:
  const KeyHookSettings settings_;
  HookThread thread_;
};

}  // namespace

HHOOK install_low_level_keyboard_hook(HOOKPROC procedure) {
  return SetWindowsHookExW(WH_KEYBOARD_LL, procedure, GetModuleHandleW(nullptr), 0);
}

std::shared_ptr<tavori::KeyHook> make_key_hook(KeyHookSettings settings) {
  adopt_per_monitor_dpi_awareness();
  return std::make_shared<KeyHook>(std::move(settings));
}

bool remove_hook_unnoticed() {
  const DWORD hook_thread = running_hook_thread.load();
  if (hook_thread == 0) {
    return false;
  }
  const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (done == nullptr) {
    return false;
  }
  const bool removed = PostThreadMessageW(hook_thread, remove_unnoticed_message, 0,
                                          reinterpret_cast<LPARAM>(done)) &&
                       WaitForSingleObject(done, 5000) == WAIT_OBJECT_0;
  if (removed) {
    CloseHandle(done);
  }  // else the thread may still set it: left open rather than reused under it
  return removed;
}

}  // namespace win32

}  // namespace tavori
