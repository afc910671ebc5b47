#pragma once

#include <windows.h>

#include <memory>

#include "platform/toolkit.h"

namespace tavori::win32::testing {

// A toolkit and its window for a test, on the test's thread. The toolkit is
// declared first so that it outlives the window, as it must.
struct TestWindow {
  TestWindow();

  HWND handle() const;
  // Shows the window on top, as run() would, for tests that pump messages
  // themselves or click into it.
  void show() const;

  std::unique_ptr<Toolkit> toolkit;
  std::unique_ptr<Window> window;
};

}  // namespace tavori::win32::testing
