#include "platform/qt/toolkit.h"

#include <QApplication>
#include <QTimer>

#include "platform/callback_guard.h"
#include "platform/qt/cjk_font.h"
#include "platform/qt/display_check.h"
#include "platform/qt/display_loss.h"
#include "platform/qt/theme.h"
#include "platform/qt/window.h"
#include "platform/qt/x11_link.h"

namespace tavori::qt {

QtToolkit::QtToolkit(int& argc, char** argv, std::unique_ptr<DesktopLink> link)
    : application_(std::make_unique<QApplication>(argc, argv)),
      ui_context_(std::make_unique<QObject>()),
      poster_(std::make_shared<UiPoster>(ui_context_.get())),
      loop_(std::make_shared<EventLoop>()),
      link_(std::move(link)) {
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
  link_.reset();  // before the application its D-Bus or X connections live in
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

bool QtToolkit::take_single_instance() {
  return link_->take_single_instance();
}

void QtToolkit::on_desktop_note(std::function<void(const std::string&)> show) {
  show_note_ = std::move(show);
}

void QtToolkit::window_shown() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (dynamic_cast<RootWidget*>(window) != nullptr && window->isVisible()) {
      link_->window_shown(*window);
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
  return std::make_unique<qt::QtToolkit>(argc, argv, std::make_unique<qt::X11Link>());
}

}  // namespace tavori
