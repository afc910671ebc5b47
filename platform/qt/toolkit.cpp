#include "platform/qt/toolkit.h"

#include <QApplication>
#include <QTimer>

#include "platform/linux/utf8_locale.h"
#include "platform/qt/cjk_font.h"
#include "platform/qt/display_check.h"
#include "platform/qt/display_loss.h"
#include "platform/qt/keyboard_state_events.h"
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

Toolkit::Toolkit(int& argc, char** argv)
    : application_(start_application(argc, argv)),
      ui_context_(std::make_unique<QObject>()),
      poster_(std::make_shared<UiPoster>(ui_context_.get())),
      loop_(std::make_shared<EventLoop>()) {
  end_process_on_display_loss();
  ignore_pointer_buttons_in_keyboard_state();
  // Only destroy() ends the program, not a dialog closed while the window is hidden.
  QApplication::setQuitOnLastWindowClosed(false);
  use_simplified_chinese_font();
}

Toolkit::~Toolkit() {
  instance_watch_.reset();
  poster_->close();
  // Windows the program still holds become empty shells: their pointers clear.
  loop_->delete_windows();
  ui_context_.reset();
  stop_watching_display();
  application_.reset();
}

std::unique_ptr<Window> Toolkit::create_window() {
  return std::make_unique<MainWindow>(loop_);
}

void Toolkit::set_theme(Theme theme) {
  apply_theme(theme);
}

std::shared_ptr<Poster> Toolkit::poster() {
  return poster_;
}

void Toolkit::after(std::chrono::milliseconds delay, std::function<void()> call) {
  QTimer::singleShot(delay, Qt::PreciseTimer, ui_context_.get(),
                     [call = std::move(call)] { run_guarded(call); });
}

void Toolkit::run() {
  if (instance_) {
    // Runs once the loop has shown the window, so that it has its X id.
    QTimer::singleShot(0, ui_context_.get(),
                       [this] { run_guarded([this] { announce_main_window(); }); });
  }
  loop_->run();
  poster_->close();
}

InstanceClaim Toolkit::take_single_instance() {
  // A holder that ends while this start looks at it frees the place: try
  // again, a few times, rather than end with no copy running.
  constexpr int attempts = 3;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    instance_ = x11::SingleInstance::take();
    if (instance_) {
      serve_single_instance();
      return InstanceClaim::this_copy;
    }
    switch (x11::bring_running_instance_forward(first_window_patience)) {
      case x11::ForwardOutcome::brought_forward:
        return InstanceClaim::other_brought_forward;
      case x11::ForwardOutcome::not_answering:
        return InstanceClaim::other_not_answering;
      case x11::ForwardOutcome::nobody_holds:
        break;
    }
  }
  return InstanceClaim::other_not_answering;
}

// The selection's connection is read on the UI thread whenever it has
// something, so a later start's question is answered while the window is.
void Toolkit::serve_single_instance() {
  instance_watch_ =
      std::make_unique<QSocketNotifier>(instance_->connection_number(), QSocketNotifier::Read);
  QObject::connect(instance_watch_.get(), &QSocketNotifier::activated, ui_context_.get(),
                   [this] { run_guarded([this] { instance_->serve(); }); });
}

// Later starts bring this window forward. Only an X11 window has an id they
// can use; on another Qt platform they just end.
void Toolkit::announce_main_window() {
  if (QGuiApplication::platformName() != "xcb") {
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (dynamic_cast<RootWidget*>(window) != nullptr && window->isVisible()) {
      instance_->announce_window(window->winId());
      // Xlib may have read a question into its queue while it waited on a
      // reply, where the notifier does not see it.
      instance_->serve();
      return;
    }
  }
}

}  // namespace tavori::qt

namespace tavori {

std::unique_ptr<tavori::Toolkit> make_toolkit(int& argc, char** argv) {
  if (qt::select_x11_platform()) {
    qt::require_reachable_display();
  }
  return std::make_unique<qt::Toolkit>(argc, argv);
}

}  // namespace tavori
