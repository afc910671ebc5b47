#include "tests/win32/support/test_window.h"

#include "platform/win32/main_window.h"
#include "platform/win32/toolkit.h"

namespace tavori::win32::testing {

TestWindow::TestWindow() : toolkit(make_toolkit()), window(toolkit->create_window()) {}

HWND TestWindow::handle() const {
  return dynamic_cast<const MainWindow&>(*window).handle();
}

void TestWindow::show() const {
  ShowWindow(handle(), SW_SHOWNORMAL);
  SetWindowPos(handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(handle());
  UpdateWindow(handle());
}

}  // namespace tavori::win32::testing
