#include "platform/qt/lost_display_watch.h"

#include "platform/linux/lost_display_exit.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <atomic>

namespace tavori::qt {

namespace {

std::atomic<xcb_connection_t*> watched_connection{nullptr};
QtMessageHandler earlier_handler = nullptr;

bool display_lost() {
  xcb_connection_t* connection = watched_connection.load();
  return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

// Qt reports a broken connection with a warning just before it exits, from
// whichever thread noticed; the connection's own error state tells it apart
// from every other warning.
void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (display_lost()) {
    linux_desktop::exit_for_lost_display();
  }
  if (earlier_handler != nullptr) {
    earlier_handler(type, context, message);
  }
}

xcb_connection_t* qt_x11_connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void watch_for_lost_display() {
  xcb_connection_t* connection = qt_x11_connection();
  if (connection == nullptr || watched_connection.load() != nullptr) {
    return;
  }
  watched_connection.store(connection);
  earlier_handler = qInstallMessageHandler(on_qt_message);
}

void stop_watching_for_lost_display() {
  if (watched_connection.exchange(nullptr) != nullptr) {
    qInstallMessageHandler(earlier_handler);
    earlier_handler = nullptr;
  }
}

}  // namespace tavori::qt
