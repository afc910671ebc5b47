#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/shared/callback_guard.h"
#include "platform/toolkit.h"
#include "platform/win32/dpi.h"
#include "platform/win32/integrity_boundary.h"
#include "platform/win32/main_window.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/system_error.h"
#include "platform/win32/toolkit.h"
#include "platform/win32/ui_poster.h"

namespace tavori {
namespace win32 {
namespace {

constexpr const wchar_t* message_window_class = L"TavoriToolkitMessages";

// Native controls on a message loop of the calling thread. Posted calls and
// timers arrive at a hidden message-only window, so they work before the main
// window exists and whatever dialog is running the loop at the time.
class Toolkit final : public tavori::Toolkit {
 public:
  explicit Toolkit(std::shared_ptr<DesktopNotes> notes) : notes_(std::move(notes)) {
    static std::once_flag registered;
    std::call_once(registered, [] {
      WNDCLASSEXW window_class{};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = &Toolkit::message_procedure;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = message_window_class;
      RegisterClassExW(&window_class);
    });
    messages_ = CreateWindowExW(0, message_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), this);
    if (messages_ == nullptr) {
      throw_last_error("无法连接到 Windows 桌面");
    }
    poster_ = std::make_shared<UiPoster>(messages_);
    notes_->deliver_through(poster_);
  }

  ~Toolkit() override {
    poster_->close();
    DestroyWindow(messages_);
  }

  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // The toolkit must outlive its windows.
  std::unique_ptr<Window> create_window() override {
    const size_t index = windows_.size();
    auto window = std::make_unique<MainWindow>(look_, [this, index] { window_destroyed(index); });
    windows_.push_back({window->handle(), true});
    return window;
  }

  void set_theme(Theme theme) override {
    // clam: the system's current visual style; standard: the classic look.
    look_.visual_styles = theme == Theme::clam;
  }

  std::shared_ptr<Poster> poster() override { return poster_; }

  // A program running as administrator passes no keys to ordinary programs.
  std::string hotkey_remedy() const override { return "若热键失效，请以管理员身份运行。"; }

  void after(std::chrono::milliseconds delay, std::function<void()> call) override {
    const UINT_PTR id = next_timer_id_++;
    const auto milliseconds = static_cast<UINT>(std::clamp<std::chrono::milliseconds::rep>(
        delay.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    if (SetTimer(messages_, id, milliseconds, nullptr) == 0) {
      throw_last_error("无法设置定时器");
    }
    timers_.emplace(id, std::move(call));
  }

  void on_desktop_note(std::function<void(const std::string&)> show) override {
    notes_->show_with(std::move(show));
  }

  InstanceClaim take_single_instance() override {
    instance_ = SingleInstance::take();
    if (instance_) {
      return InstanceClaim::this_copy;
    }
    switch (bring_running_instance_forward(MainWindow::class_name, first_window_patience,
                                           *integrity_boundary())) {
      case ForwardOutcome::brought_forward:
        return InstanceClaim::other_brought_forward;
      case ForwardOutcome::refused_as_higher:
        return InstanceClaim::other_elevated;
      case ForwardOutcome::brought_forward_lower:
        return InstanceClaim::other_not_elevated;
      case ForwardOutcome::not_answering:
        break;
    }
    return InstanceClaim::other_not_answering;
  }

  void run() override {
    show_windows();
    loop_running_ = true;
    MSG message;
    while (any_window_alive() && GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (is_dialog_navigation(message)) {
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    loop_running_ = false;
    poster_->close();
    for (const auto& [id, call] : timers_) {
      KillTimer(messages_, id);
    }
    timers_.clear();
  }

 private:
  static LRESULT CALLBACK message_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* toolkit = reinterpret_cast<Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (toolkit != nullptr && message == UiPoster::wake_message) {
      toolkit->poster_->run_next();
      return 0;
    }
    if (toolkit != nullptr && message == WM_TIMER) {
      toolkit->fire_timer(wparam);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  void fire_timer(UINT_PTR id) {
    KillTimer(messages_, id);  // one-shot
    auto timer = timers_.extract(id);
    if (!timer.empty()) {
      run_guarded(timer.mapped());
    }
  }

  // Wakes the loop so that it sees the last window gone. No WM_QUIT: one left
  // in the queue would end the next loop or dialog on this thread at once.
  void window_destroyed(size_t index) {
    windows_[index].alive = false;
    if (loop_running_ && !any_window_alive()) {
      PostMessageW(messages_, WM_NULL, 0, 0);
    }
  }

  void show_windows() {
    for (const TopLevel& window : windows_) {
      if (window.alive && !IsWindowVisible(window.hwnd)) {
        ShowWindow(window.hwnd, SW_SHOWNORMAL);
        UpdateWindow(window.hwnd);
      }
    }
  }

  bool any_window_alive() const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [](const TopLevel& window) { return window.alive; });
  }

  // Tab, Shift+Tab and the arrow keys move between the window's controls.
  bool is_dialog_navigation(MSG& message) const {
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    const bool ours = std::any_of(windows_.begin(), windows_.end(), [root](const TopLevel& window) {
      return window.alive && window.hwnd == root;
    });
    return ours && IsDialogMessageW(root, &message) != FALSE;
  }

  struct TopLevel {
    HWND hwnd;
    bool alive;
  };

  std::shared_ptr<DesktopNotes> notes_;
  ToolkitLook look_;
  HWND messages_ = nullptr;
  std::shared_ptr<UiPoster> poster_;
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_id_ = 1;
  std::vector<TopLevel> windows_;
  bool loop_running_ = false;
  std::unique_ptr<SingleInstance> instance_;  // held for the program's life
};

}  // namespace

std::unique_ptr<tavori::Toolkit> make_toolkit(std::shared_ptr<DesktopNotes> notes) {
  adopt_per_monitor_dpi_awareness();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  return std::make_unique<Toolkit>(std::move(notes));
}

std::unique_ptr<tavori::Toolkit> make_toolkit() {
  return make_toolkit(std::make_shared<DesktopNotes>());
}

}  // namespace win32

}  // namespace tavori
