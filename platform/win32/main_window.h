#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/toolkit.h"
#include "platform/win32/message_font.h"
#include "platform/win32/window_content.h"

namespace tavori::win32 {

// How the toolkit wants controls drawn; read when the content is built.
struct ToolkitLook {
  bool visual_styles = false;
};

// The program's top-level window: a fixed-size frame (no sizing border, no
// maximise box) whose client area holds the built content, in the system's
// message font at the window's DPI. The size asked for is kept as long as the
// content fits it (its spacing tightened if need be); a message font too
// large for it grows the client area to what the content needs, as a window
// that cuts off its own text would hide what the user must read. UI thread
// only.
class MainWindow final : public Window {
 public:
  // `on_destroyed` runs when the native window is gone, however that came about.
  MainWindow(const ToolkitLook& look, std::function<void()> on_destroyed);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void set_title(const std::string& title) override;
  void set_fixed_size(int width, int height) override;
  void on_close_request(std::function<void()> handler) override;
  void build(const LayoutNode& content) override;
  void repaint_now() override;
  void show_message(MessageKind kind, const std::string& title, const std::string& text) override;
  void destroy() override;

  HWND handle() const { return hwnd_; }

  static constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  static constexpr const wchar_t* class_name = L"TavoriMainWindow";

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void use_dpi(UINT dpi);
  // Sizes the frame for the content in `font` and places the controls.
  void lay_out(const MessageFont& font);
  Box client_box() const;

  const ToolkitLook& look_;
  HWND hwnd_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  SIZE client_at_96_{0, 0};  // as asked; shown scaled to the window's DPI
  std::function<void()> on_destroyed_;
  std::function<void()> close_handler_;
  std::unique_ptr<MessageFont> font_;
  std::shared_ptr<WindowContent> content_;
};

}  // namespace tavori::win32
