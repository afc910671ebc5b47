// The other application on a Wayland desktop: a full-screen window that
// prints "ready" once it is on screen, then one flushed line per button press
// or release: "press <button> <x> <y> <ms>", in the window's own pixels,
// which on a one-monitor desktop are the desktop's, and the compositor's
// time of the event in milliseconds. Qt's Wayland platform makes it a
// native Wayland client. Its plain dark green is in no other window, so the
// tests' eyes tell the windows on top of it apart from it.
#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class ClickLogWindow final : public QWidget {
 public:
 protected:
  void mousePressEvent(QMouseEvent* event) override { log("press", event); }
  void mouseReleaseEvent(QMouseEvent* event) override { log("release", event); }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    // The first frame is committed once the loop has painted it.
    QTimer::singleShot(300, this, [] {
      std::printf("ready\n");
      std::fflush(stdout);
    });
  }

 private:
  void log(const char* kind, const QMouseEvent* event) {
    const int button = event->button() == Qt::LeftButton     ? 1
                       : event->button() == Qt::MiddleButton ? 2
                       : event->button() == Qt::RightButton  ? 3
                                                             : 0;
    const QPoint at = event->position().toPoint();
    std::printf("%s %d %d %d %llu\n", kind, button, at.x(), at.y(),
                static_cast<unsigned long long>(event->timestamp()));
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ClickLogWindow window;
  window.setWindowTitle("click-log");
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0x20, 0x50, 0x30));
  window.setPalette(palette);
  window.showFullScreen();
  return QApplication::exec();
}
