// The other application on a Wayland desktop: a full-screen window that
// prints "ready" once it covers the screen, then one flushed line per button press
// or release: "press <button> <x> <y> <ms>", in the window's own pixels,
// which on a one-monitor desktop are the desktop's, and the compositor's
// time of the event in milliseconds. Qt's Wayland platform makes it a
// native Wayland client. Its plain dark green is in no other window, so the
// tests' eyes tell the windows on top of it apart from it.
#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class ClickLogWindow final : public QWidget {
 public:
 protected:
  void mousePressEvent(QMouseEvent* event) override { log("press", event); }
  void mouseReleaseEvent(QMouseEvent* event) override { log("release", event); }
  // The compositor shows the window first at the size it asked for and
  // makes it full-screen a configure later: ready once it covers the
  // screen, and its first frame at that size is committed once the loop has
  // painted it. Each size it gets is logged, for a test whose clicks went
  // elsewhere.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    std::printf("size %d %d\n", width(), height());
    std::fflush(stdout);
    if (!ready_ && screen() != nullptr && size() == screen()->size()) {
      ready_ = true;
      QTimer::singleShot(300, this, [] {
        std::printf("ready\n");
        std::fflush(stdout);
      });
    }
  }

 private:
  bool ready_ = false;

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
