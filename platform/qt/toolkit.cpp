#include "platform/qt/toolkit.h"

#include <QApplication>
#include <QTimer>

#include "platform/linux/utf8_locale.h"
#include "platform/qt/cjk_font.h"
#include "platform/qt/keyboard_state_events.h"
#include "platform/qt/lost_display_watch.h"
#include "platform/qt/main_window.h"
#include "platform/qt/theme.h"
#include "platform/shared/callback_guard.h"

namespace tavori::qt {
namespace {

// QApplication settles the locale as it starts.
std::unique_ptr<QApplication> start_application(int& argc, char** argv) {
  linux_desktop::ensure_utf8_locale();
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

Toolkit::Toolkit(int& argc, char** argv, std::unique_ptr<DesktopLink> link)
    : application_(start_application(argc, argv)),
      ui_context_(std::make_unique<QObject>()),
      poster_(std::make_shared<UiPoster>(ui_context_.get())),
      loop_(std::make_shared<EventLoop>()),
      link_(std::move(link)) {
  watch_for_lost_display();
  ignore_pointer_buttons_in_keyboard_state();
  // Only destroy() ends the program, not a dialog closed while the window is hidden.
  QApplication::setQuitOnLastWindowClosed(false);
  use_simplified_chinese_font();
}

Toolkit::~Toolkit() {
  poster_->close();
  // Windows the program still holds become empty shells: their pointers clear.
  loop_->delete_windows();
  ui_context_.reset();
  link_.reset();  // before the application its D-Bus or X connections live in
  stop_watching_for_lost_display();
  application_.reset();
}

std::unique_ptr<Window> Toolkit::create_window() {
  return std::make_unique<MainWindow>(loop_);
}

void Toolkit::set_theme(Theme theme) {
  apply_theme(theme);
}

// Running as root does nothing for the hotkeys here. On X11 they work in every
// window; what stands in their way is said on the status line (no X input
// extension, XWayland where only X11 windows pass keys on, keys the desktop
// assigned in their place), and on a Wayland desktop they are the desktop's
// global shortcuts, which it binds only once the user allows them.
std::string Toolkit::hotkey_remedy() const {
  return "若热键失效，请查看状态栏；Wayland 桌面询问时请允许添加快捷键。";
}

std::shared_ptr<Poster> Toolkit::poster() {
  return poster_;
}

void Toolkit::after(std::chrono::milliseconds delay, std::function<void()> call) {
  QTimer::singleShot(delay, Qt::PreciseTimer, ui_context_.get(),
                     [call = std::move(call)] { run_guarded(call); });
}

void Toolkit::run() {
  // Runs once the loop has shown the window, so that it has its native id.
  QTimer::singleShot(0, ui_context_.get(), [this] {
    run_guarded([this] {
      window_shown();
      link_->start([this](const std::string& note) {
        if (show_note_) {
          show_note_(note);
        }
      });
    });
  });
  loop_->run();
  poster_->close();
}

InstanceClaim Toolkit::take_single_instance() {
  return link_->take_single_instance();
}

void Toolkit::on_desktop_note(std::function<void(const std::string&)> show) {
  show_note_ = std::move(show);
}

void Toolkit::window_shown() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (dynamic_cast<RootWidget*>(window) != nullptr && window->isVisible()) {
      link_->window_shown(*window);
      return;
    }
  }
}

}  // namespace tavori::qt
