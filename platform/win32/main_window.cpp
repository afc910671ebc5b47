#include "platform/win32/main_window.h"

#include <mutex>

#include "platform/shared/callback_guard.h"
#include "platform/win32/dpi.h"
#include "platform/win32/system_error.h"
#include "platform/win32/utf16.h"

namespace tavori::win32 {
namespace {

// The program's icon in its resources; a test program without one gets the
// default icon.
constexpr int icon_resource_id = 1;

HICON load_program_icon(int metric_width, int metric_height) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon_resource_id), IMAGE_ICON,
                 GetSystemMetrics(metric_width), GetSystemMetrics(metric_height), LR_SHARED));
}

UINT message_box_icon(MessageKind kind) {
  switch (kind) {
    case MessageKind::info:
      return MB_ICONINFORMATION;
    case MessageKind::warning:
      return MB_ICONWARNING;
    case MessageKind::error:
      return MB_ICONERROR;
  }
  return 0;
}

}  // namespace

MainWindow::MainWindow(const ToolkitLook& look, std::function<void()> on_destroyed)
    : look_(look), on_destroyed_(std::move(on_destroyed)) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &MainWindow::procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = load_program_icon(SM_CXICON, SM_CYICON);
    window_class.hIconSm = load_program_icon(SM_CXSMICON, SM_CYSMICON);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = class_name;
    RegisterClassExW(&window_class);
  });
  hwnd_ = CreateWindowExW(0, class_name, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) {
    throw_last_error("无法创建窗口");
  }
  use_dpi(dpi_of_window(hwnd_));
}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) {
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK MainWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    window->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (window->hwnd_ == nullptr) {
    window->hwnd_ = hwnd;  // messages sent while CreateWindowExW runs
  }
  return window->handle_message(message, wparam, lparam);
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      if (close_handler_) {
        const std::function<void()> handler = close_handler_;
        run_guarded(handler);
      } else {
        DestroyWindow(hwnd_);
      }
      return 0;
    case WM_DESTROY:
      if (content_) {
        content_->detach();
      }
      if (on_destroyed_) {
        on_destroyed_();
      }
      return 0;
    case WM_COMMAND:
      if (content_) {
        if (const auto result = content_->on_command(wparam, lparam)) {
          return *result;
        }
      }
      break;
    case WM_NOTIFY:
      if (content_) {
        if (const auto result = content_->on_notify(*reinterpret_cast<const NMHDR*>(lparam))) {
          return *result;
        }
      }
      break;
    case WM_TIMER:
      if (content_) {
        if (const auto result = content_->on_timer(wparam)) {
          return *result;
        }
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (content_) {
        if (const auto result = content_->on_colour_static(reinterpret_cast<HDC>(wparam),
                                                           reinterpret_cast<HWND>(lparam))) {
          return *result;
        }
      }
      break;
    case WM_DPICHANGED: {
      // Moved to a monitor with another scale: same layout, new pixel sizes.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      use_dpi(HIWORD(wparam));
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETNONCLIENTMETRICS) {
        use_dpi(dpi_);  // the user picked another message font
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void MainWindow::use_dpi(UINT dpi) {
  dpi_ = dpi;
  auto font = std::make_unique<MessageFont>(dpi);
  lay_out(*font);
  font_ = std::move(font);  // the old font is deleted once no control uses it
}

void MainWindow::lay_out(const MessageFont& font) {
  if (client_at_96_.cx > 0 && client_at_96_.cy > 0) {
    const Size wanted{scale_to_dpi(client_at_96_.cx, dpi_), scale_to_dpi(client_at_96_.cy, dpi_)};
    const Size client = content_ ? content_->fit(font, dpi_, wanted) : wanted;
    const RECT frame = window_rect_for_client({client.width, client.height}, style, 0, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (content_) {
    content_->arrange(font, dpi_, client_box());
  }
}

Box MainWindow::client_box() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return {0, 0, client.right - client.left, client.bottom - client.top};
}

void MainWindow::set_title(const std::string& title) {
  SetWindowTextW(hwnd_, to_utf16(title).c_str());
}

void MainWindow::set_fixed_size(int width, int height) {
  client_at_96_ = {width, height};
  lay_out(*font_);
}

void MainWindow::on_close_request(std::function<void()> handler) {
  close_handler_ = std::move(handler);
}

void MainWindow::build(const LayoutNode& content) {
  content_ = WindowContent::create(hwnd_, content, {look_.visual_styles});
  lay_out(*font_);
}

void MainWindow::repaint_now() {
  if (content_) {
    content_->show_held_texts();
  }
  if (hwnd_ != nullptr) {
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void MainWindow::show_message(MessageKind kind, const std::string& title, const std::string& text) {
  MessageBoxW(hwnd_, to_utf16(text).c_str(), to_utf16(title).c_str(),
              MB_OK | message_box_icon(kind));
}

void MainWindow::destroy() {
  if (hwnd_ != nullptr) {
    DestroyWindow(hwnd_);
  }
}

}  // namespace tavori::win32
