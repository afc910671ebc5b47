#include "platform/qt/main_window.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QVBoxLayout>

#include "platform/qt/layout_renderer.h"
#include "platform/qt/text.h"
#include "platform/qt/text_label.h"
#include "platform/shared/callback_guard.h"
#include "platform/shared/spacing_fit.h"

namespace tavori::qt {

namespace {

QMessageBox::Icon icon_for(MessageKind kind) {
  switch (kind) {
    case MessageKind::info:
      return QMessageBox::Information;
    case MessageKind::warning:
      return QMessageBox::Warning;
    case MessageKind::error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// Title bar buttons of a window that cannot be resized: no maximise.
constexpr Qt::WindowFlags fixed_size_window_flags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

}  // namespace

RootWidget::RootWidget() {
  auto* content = new QVBoxLayout(this);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  // The window's size is the program's to set (MainWindow::fit_content).
  content->setSizeConstraint(QLayout::SetNoConstraint);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

void RootWidget::on_close_request(std::function<void()> handler) {
  close_request_handler_ = std::move(handler);
}

void RootWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  request_close();
}

void RootWidget::request_close() {
  if (close_request_handler_) {
    run_guarded(close_request_handler_);
  }
}

// Sees every event of the X connection (other platforms pass other types).
bool RootWidget::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
  if (event_type != "xcb_generic_event_t") {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int kind = event->response_type & ~0x80;
  if (kind == XCB_DESTROY_NOTIFY) {
    const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    // internalWinId() is 0 until the window exists and after Qt destroyed it itself.
    const WId own = internalWinId();
    if (own != 0 && destroyed->window == own && lost_window_ == 0) {
      lost_window_ = own;
      // Outside Qt's event dispatch, like any close request.
      QMetaObject::invokeMethod(
          this, [this] { request_close(); }, Qt::QueuedConnection);
    }
    return false;
  }
  // Qt goes on drawing into the lost window until the loop ends; the X errors
  // that earns say nothing new.
  if (kind == 0 && lost_window_ != 0) {
    return reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id == lost_window_;
  }
  return false;
}

MainWindow::MainWindow(std::shared_ptr<EventLoop> loop)
    : root_(new RootWidget), loop_(std::move(loop)) {
  loop_->add_window(root_);
  // Without a handler a close request ends the program, as it would anyway.
  root_->on_close_request([this] { destroy(); });
}

MainWindow::~MainWindow() {
  delete root_.data();
}

void MainWindow::set_title(const std::string& title) {
  if (root_) {
    root_->setWindowTitle(to_qt(title));
  }
}

void MainWindow::set_fixed_size(int width, int height) {
  if (!root_) {
    return;
  }
  asked_size_ = QSize(width, height);
  const bool shown = root_->isVisible();
  root_->setWindowFlags(fixed_size_window_flags);  // hides a shown window
  fit_content();
  root_->setVisible(shown);
}

void MainWindow::on_close_request(std::function<void()> handler) {
  if (root_) {
    root_->on_close_request(std::move(handler));
  }
}

void MainWindow::build(const LayoutNode& content) {
  if (!root_) {
    return;
  }
  content_ = content;
  shown_percent_ = 0;  // new widgets even where the spacing stays
  fit_content();
}

QSize MainWindow::show_content(const LayoutNode& content) {
  QWidget* rendered = render_layout(content);
  QLayout* layout = root_->layout();
  while (QLayoutItem* previous = layout->takeAt(0)) {
    delete previous->widget();
    delete previous;
  }
  layout->addWidget(rendered);
  rendered->ensurePolished();  // in the window's font and style before it is measured
  return rendered->sizeHint();
}

void MainWindow::fit_content() {
  if (!root_) {
    return;
  }
  QSize size = asked_size_;
  if (content_) {
    // Widgets are built again only for another spacing, so the ones shown
    // stay when the window is asked for a size they already fit.
    const auto show_at = [this](int percent) {
      if (percent != shown_percent_) {
        shown_needs_ = show_content(with_vertical_spacing(*content_, percent));
        shown_percent_ = percent;
      }
      return shown_needs_;
    };
    const int available = asked_size_.isEmpty() ? QWIDGETSIZE_MAX : asked_size_.height();
    const int percent =
        spacing_that_fits(available, [&](int tried) { return show_at(tried).height(); });
    size = size.expandedTo(show_at(percent));
  }
  if (!asked_size_.isEmpty()) {
    root_->setFixedSize(size);  // minimum = maximum: no resizing
  }
}

void MainWindow::repaint_now() {
  if (!root_ || !root_->isVisible()) {
    return;
  }
  // TextLabel has no Q_OBJECT of its own, which findChildren<TextLabel*> needs
  // since Qt 6.5: ask every label.
  for (QLabel* label : root_->findChildren<QLabel*>()) {
    if (auto* text_label = dynamic_cast<TextLabel*>(label)) {
      text_label->show_held_text();
    }
  }
  // A text that changed size first needs its place; then paint, and only paint.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  root_->repaint();
}

void MainWindow::show_message(MessageKind kind, const std::string& title, const std::string& text) {
  QMessageBox box(icon_for(kind), to_qt(title), to_qt(text), QMessageBox::Ok, root_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void MainWindow::destroy() {
  if (root_ && !root_->native_window_lost()) {
    root_->hide();  // not close(): that would ask the close request handler again
  }
  loop_->end();
}

}  // namespace tavori::qt
