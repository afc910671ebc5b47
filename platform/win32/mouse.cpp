#include <windows.h>

#include <mutex>
#include <optional>
#include <vector>

#include "platform/mouse.h"
#include "platform/shared/desktop_corners.h"
#include "platform/win32/dpi.h"
#include "platform/win32/system_error.h"

namespace tavori {
namespace win32 {
namespace {

std::vector<MonitorRect> monitor_areas() {
  std::vector<MonitorRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT rect, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<MonitorRect>*>(found)->push_back(
            {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

ScreenPos cursor_position() {
  POINT point{};
  if (!GetCursorPos(&point)) {
    throw_last_error("无法读取鼠标位置");
  }
  return {point.x, point.y};
}

// SetCursorPos puts the pointer on the exact pixel before it returns. An
// absolute SendInput move lands there too when its 0..65535 coordinates are
// rounded up, but may take effect later, and under Wine costs about twice as
// much. The press and release go in as one SendInput: nothing comes between.
class Mouse final : public tavori::Mouse {
 public:
  ScreenPos position() override {
    const std::lock_guard lock(mutex_);
    return cursor_position();
  }

  void move_to(ScreenPos target) override {
    const std::lock_guard lock(mutex_);
    check_fail_safe();
    if (!SetCursorPos(target.x, target.y)) {
      throw_last_error("无法移动鼠标");
    }
    // Where the pointer really is: Windows keeps it on the desktop, so a
    // target beyond the edge lands on the edge, maybe in a corner.
    own_last_move_ = cursor_position();
  }

  void left_click() override {
    const std::lock_guard lock(mutex_);
    check_fail_safe();
    // The buttons' flags name physical buttons; with the buttons swapped for
    // the left hand, the primary one is the right.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    if (SendInput(2, inputs, sizeof(INPUT)) != 2) {
      throw_last_error("无法发送鼠标点击");
    }
  }

  void enable_fail_safe() override {
    const std::lock_guard lock(mutex_);
    fail_safe_ = true;
  }

 private:
  void check_fail_safe() {
    if (!fail_safe_) {
      return;
    }
    const ScreenPos pointer = cursor_position();
    if (own_last_move_ && *own_last_move_ == pointer) {
      return;  // our own move put it there: a target recorded in a corner
    }
    if (is_outer_corner(pointer, monitor_areas())) {
      throw FailSafeError();
    }
  }

  std::mutex mutex_;
  bool fail_safe_ = false;
  std::optional<ScreenPos> own_last_move_;
};

}  // namespace
}  // namespace win32

std::shared_ptr<tavori::Mouse> make_mouse() {
  win32::adopt_per_monitor_dpi_awareness();
  win32::cursor_position();  // no desktop to reach (a service, a locked session): say so now
  return std::make_shared<win32::Mouse>();
}

}  // namespace tavori
