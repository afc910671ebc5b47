#include "platform/qt/toolkit.h"

#include <QApplication>
#include <QTimer>

#include "platform/callback_guard.h"
#include "platform/linux/utf8_locale.h"
#include "platform/qt/cjk_font.h"
#include "platform/qt/display_check.h"
#include "platform/qt/display_loss.h"
#include "platform/qt/theme.h"
#include "platform/qt/window.h"

namespace tavori::qt {
namespace {

// QApplication settles the locale as it starts.
std::unique_ptr<QApplication> start_application(int& argc, char** argv) {
  linux_desktop::ensure_utf8_locale();
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

QtToolkit::QtToolkit(int& argc, char** argv)
    : application_(start_application(argc, argv)),
      ui_context_(std::make_unique<QObject>()),
      poster_(std::make_shared<UiPoster>(ui_context_.get())),
      loop_(std::make_shared<EventLoop>()) {
  end_process_on_display_loss();
  // Only destroy() ends the program, not a dialog closed while the window is hidden.
  QApplication::setQuitOnLastWindowClosed(false);
  use_simplified_chinese_font();
}

QtToolkit::~QtToolkit() {
  poster_->close();
  // Windows the program still holds become empty shells: their pointers clear.
  loop_->delete_windows();
  ui_context_.reset();
  stop_watching_display();
  application_.reset();
}

std::unique_ptr<Window> QtToolkit::create_window() {
  return std::make_unique<QtWindow>(loop_);
}

void QtToolkit::set_theme(const std::string& name) {
  apply_theme(name);
}

std::shared_ptr<Poster> QtToolkit::poster() {
  return poster_;
}

void QtToolkit::after(std::chrono::milliseconds delay, std::function<void()> call) {
  QTimer::singleShot(delay, Qt::PreciseTimer, ui_context_.get(),
                     [call = std::move(call)] { run_guarded(call); });
}

void QtToolkit::run() {
  if (instance_) {
    // Runs once the loop has shown the window, so that it has its X id.
    QTimer::singleShot(0, ui_context_.get(),
                       [this] { run_guarded([this] { announce_main_window(); }); });
  }
  loop_->run();
  poster_->close();
}

bool QtToolkit::take_single_instance() {
  instance_ = x11::InstanceSelection::take();
  if (!instance_) {
    x11::bring_running_instance_forward(first_window_patience);
    return false;
  }
  return true;
}

// Later starts bring this window forward. Only an X11 window has an id they
// can use; on another Qt platform they just end.
void QtToolkit::announce_main_window() {
  if (QGuiApplication::platformName() != "xcb") {
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (dynamic_cast<RootWidget*>(window) != nullptr && window->isVisible()) {
      instance_->announce_window(window->winId());
      return;
    }
  }
}

}  // namespace tavori::qt

namespace tavori {

std::unique_ptr<Toolkit> make_toolkit(int& argc, char** argv) {
  if (qt::select_x11_platform()) {
    qt::require_reachable_display();
  }
  return std::make_unique<qt::QtToolkit>(argc, argv);
}

}  // namespace tavori
