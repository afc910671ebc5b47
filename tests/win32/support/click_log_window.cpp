#include "tests/win32/support/click_log_window.h"

#include <windowsx.h>

#include <stdexcept>

namespace tavori::win32::testing {
namespace {

constexpr const wchar_t* class_name = L"TavoriTestClickLog";

}  // namespace

ClickLogWindow::ClickLogWindow(RECT screen_area) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &ClickLogWindow::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  window_class.lpszClassName = class_name;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
  // No border: every pixel of the area is client area, where a click arrives
  // as a button message with its coordinates, up to the desktop's edges.
  hwnd_ = CreateWindowExW(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW, class_name, L"click log", WS_POPUP | WS_VISIBLE,
      screen_area.left, screen_area.top, screen_area.right - screen_area.left,
      screen_area.bottom - screen_area.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) {
    throw std::runtime_error("cannot create the click log window");
  }
  UpdateWindow(hwnd_);
}

ClickLogWindow::~ClickLogWindow() {
  DestroyWindow(hwnd_);
}

std::vector<ClickLogWindow::Event> ClickLogWindow::presses() const {
  std::vector<Event> presses;
  for (const Event& event : events_) {
    if (event.press) {
      presses.push_back(event);
    }
  }
  return presses;
}

LRESULT CALLBACK ClickLogWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* log = reinterpret_cast<ClickLogWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
  const bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
  if (log != nullptr && (press || release)) {
    POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ClientToScreen(hwnd, &point);
    const bool primary = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
    log->events_.push_back({point, primary ? Button::primary : Button::secondary, press,
                            GetMessageTime(), std::chrono::steady_clock::now()});
    return 0;
  }
  // A click on an inactive window must still arrive as a press.
  if (message == WM_MOUSEACTIVATE) {
    return MA_NOACTIVATE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace tavori::win32::testing
