#pragma once

#include <windows.h>

#include <chrono>
#include <vector>

namespace tavori::win32::testing {

// A plain top-level window on top of all others that logs every button press
// and release it receives, with its screen coordinates. They arrive through
// this thread's message loop; the window notes on the steady clock when each
// reaches it.
class ClickLogWindow {
 public:
  enum class Button { primary, secondary };
  struct Event {
    POINT screen;
    Button button;
    bool press;                                      // else a release
    LONG message_time;                               // the system's stamp, in milliseconds
    std::chrono::steady_clock::time_point received;  // when this window's procedure saw it
  };

  explicit ClickLogWindow(RECT screen_area);
  ~ClickLogWindow();
  ClickLogWindow(const ClickLogWindow&) = delete;
  ClickLogWindow& operator=(const ClickLogWindow&) = delete;

  HWND handle() const { return hwnd_; }
  const std::vector<Event>& events() const { return events_; }
  std::vector<Event> presses() const;

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  std::vector<Event> events_;
};

}  // namespace tavori::win32::testing
