#include "platform/qt/event_loop.h"

#include <QApplication>

namespace tavori::qt {

void EventLoop::run() {
  if (ended_) {
    return;
  }
  for (const QPointer<QWidget>& window : windows_) {
    if (window) {
      window->show();
    }
  }
  QApplication::exec();
}

void EventLoop::end() {
  ended_ = true;
  // Also leaves any modal dialog's loop running inside the main one.
  QApplication::exit(0);
}

void EventLoop::delete_windows() {
  for (const QPointer<QWidget>& window : windows_) {
    delete window.data();
  }
  windows_.clear();
}

}  // namespace tavori::qt
