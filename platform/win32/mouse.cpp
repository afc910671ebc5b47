#include <windows.h>

#include <mutex>
#include <optional>
#include <vector>

#include "platform/desktop_corners.h"
#include "platform/mouse.h"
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

struct DesktopArea {
  int left;
  int top;
  int width;
  int height;

  bool contains(ScreenPos point) const {
    return point.x >= left && point.y >= top && point.x - left < width && point.y - top < height;
  }
};

DesktopArea virtual_desktop() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// SendInput's absolute coordinates run from 0 to 65535 across the desktop and
// Windows scales them back down, dropping the fraction. Rounding the pixel's
// start up lands on that pixel itself for any desktop under 32768 pixels,
// whether the scaling back rounds down or to the nearest.
LONG normalised(int pixel, int origin, int extent) {
  return static_cast<LONG>((static_cast<long long>(pixel - origin) * 65536 + extent - 1) / extent);
}

INPUT absolute_move(ScreenPos target, const DesktopArea& desktop) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = normalised(target.x, desktop.left, desktop.width);
  input.mi.dy = normalised(target.y, desktop.top, desktop.height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return input;
}

// Moves go in as input, as a hand's would (hover effects in the target
// program see them), and are checked: where input cannot reach (a window of
// higher integrity in front) or a target lies off every monitor, SetCursorPos
// puts the pointer there, or as near as the desktop allows. Clicks go in as
// one press-and-release input, so nothing can come between them.
class Win32Mouse final : public Mouse {
 public:
  ScreenPos position() override {
    const std::lock_guard lock(mutex_);
    return cursor_position();
  }

  void move_to(ScreenPos target) override {
    const std::lock_guard lock(mutex_);
    check_fail_safe();
    const DesktopArea desktop = virtual_desktop();
    if (desktop.contains(target)) {
      INPUT move = absolute_move(target, desktop);
      SendInput(1, &move, sizeof(INPUT));
    }
    ScreenPos landed = cursor_position();
    if (landed != target) {
      if (!SetCursorPos(target.x, target.y)) {
        throw_last_error("无法移动鼠标");
      }
      landed = cursor_position();
    }
    // Where the pointer really is: Windows keeps it on the desktop, so a
    // target beyond the edge lands on the edge, maybe in a corner.
    own_last_move_ = landed;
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

std::shared_ptr<Mouse> make_mouse() {
  win32::adopt_per_monitor_dpi_awareness();
  win32::cursor_position();  // no desktop to reach (a service, a locked session): say so now
  return std::make_shared<win32::Win32Mouse>();
}

}  // namespace tavori
