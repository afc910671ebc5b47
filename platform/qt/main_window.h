#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/event_loop.h"
#include "platform/toolkit.h"

namespace tavori::qt {

// The top-level widget. A close request from the window manager never closes
// it by itself; it goes to the handler, which may call Window::destroy().
//
// Another X client can also destroy the window outright (XDestroyWindow, as
// `xdotool windowclose` does), and Qt's xcb platform tells the widget nothing
// of it: no close event, not even a hide. The X server still reports it to us
// as a DestroyNotify on the window itself, which goes to the same handler: a
// program nobody can see must not go on clicking.
class RootWidget final : public QWidget, public QAbstractNativeEventFilter {
 public:
  RootWidget();

  void on_close_request(std::function<void()> handler);
  // True once another program destroyed the window: there is nothing left to hide.
  bool native_window_lost() const { return lost_window_ != 0; }

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void request_close();

  std::function<void()> close_request_handler_;
  WId lost_window_ = 0;
};

class MainWindow final : public Window {
 public:
  explicit MainWindow(std::shared_ptr<EventLoop> loop);
  ~MainWindow() override;

  void set_title(const std::string& title) override;
  void set_fixed_size(int width, int height) override;
  void on_close_request(std::function<void()> handler) override;
  void build(const LayoutNode& content) override;
  void repaint_now() override;
  void show_message(MessageKind kind, const std::string& title, const std::string& text) override;
  void destroy() override;

 private:
  // Null once the toolkit, which deletes every window it made, is gone.
  QPointer<RootWidget> root_;
  std::shared_ptr<EventLoop> loop_;
};

}  // namespace tavori::qt
