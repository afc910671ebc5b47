#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/event_loop.h"
#include "platform/toolkit.h"

namespace tavori::qt {

// The top-level widget. A close request from the window manager never closes
// it by itself; it goes to the handler, which may call Window::destroy().
class RootWidget final : public QWidget {
 public:
  RootWidget();

  void on_close_request(std::function<void()> handler);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::function<void()> close_request_handler_;
};

class QtWindow final : public Window {
 public:
  explicit QtWindow(std::shared_ptr<EventLoop> loop);
  ~QtWindow() override;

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
