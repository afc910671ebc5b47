#pragma once

#include <windows.h>

#include <vector>

namespace tavori::win32::testing {

// A plain top-level window on top of all others that logs every button press
// it receives, with the press's screen coordinates. The presses arrive through
// this thread's message loop.
class ClickLogWindow {
 public:
  enum class Button { primary, secondary };
  struct Press {
    POINT screen;
    Button button;
  };

  explicit ClickLogWindow(RECT screen_area);
  ~ClickLogWindow();
  ClickLogWindow(const ClickLogWindow&) = delete;
  ClickLogWindow& operator=(const ClickLogWindow&) = delete;

  HWND handle() const { return hwnd_; }
  const std::vector<Press>& presses() const { return presses_; }

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  std::vector<Press> presses_;
};

}  // namespace tavori::win32::testing
