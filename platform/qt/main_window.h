#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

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

// The size the program asks for is kept as long as the content fits it, its
// vertical spacing tightened if need be; a desktop font too large for it
// grows the window to what the content needs, as a window that cuts off its
// own text would hide what the user must read.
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
  // Builds the content at the spacing that fits the size asked for and gives
  // the window that size or, where the content needs more, the content's.
  void fit_content();
  // Replaces the window's widgets with those of `content`; returns the room they ask for.
  QSize show_content(const LayoutNode& content);

  // Null once the toolkit, which deletes every window it made, is gone.
  QPointer<RootWidget> root_;
  std::shared_ptr<EventLoop> loop_;
  QSize asked_size_;                   // empty until set_fixed_size()
  std::optional<LayoutNode> content_;  // as built, at its full spacing
  int shown_percent_ = 0;              // the spacing of the widgets shown, 0 before any
  QSize shown_needs_;                  // the room they ask for
};

}  // namespace tavori::qt
