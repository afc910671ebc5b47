#include "platform/win32/click_input.h"

#include <windows.h>

#include "platform/win32/absolute_coordinates.h"
#include "platform/win32/system_error.h"

namespace tavori::win32 {
namespace {

struct AbsolutePoint {
  LONG dx = 0;
  LONG dy = 0;
};

// In the 0..65535 coordinates of the whole virtual desktop, which is what
// MOUSEEVENTF_VIRTUALDESK asks for: without it they would span the primary
// monitor alone.
AbsolutePoint on_virtual_desktop(ScreenPos target) {
  const DesktopAxis across{GetSystemMetrics(SM_XVIRTUALSCREEN),
                           GetSystemMetrics(SM_CXVIRTUALSCREEN)};
  const DesktopAxis down{GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return {absolute_coordinate(target.x, across), absolute_coordinate(target.y, down)};
}

INPUT mouse_input_at(AbsolutePoint at, DWORD button_flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = at.dx;
  input.mi.dy = at.dy;
  input.mi.dwFlags =
      MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | button_flag;
  return input;
}

}  // namespace

// The press and the release carry the target too. On Windows that is a move
// to where the pointer already is, which changes nothing; under Wine the
// three go to its server one by one, and its X11 driver may report a pointer
// position from before the move in between (a late echo of an earlier move):
// a button without a position of its own would then land there, on the
// previous target, as 72 of 1200 presses did here at no delay.
void send_click_at(ScreenPos target) {
  // The buttons' flags name physical buttons; with the buttons swapped for
  // the left hand, the primary one is the right.
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const AbsolutePoint at = on_virtual_desktop(target);
  INPUT inputs[] = {mouse_input_at(at, 0),
                    mouse_input_at(at, swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                    mouse_input_at(at, swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
  constexpr UINT count = sizeof inputs / sizeof inputs[0];
  if (SendInput(count, inputs, sizeof(INPUT)) != count) {
    throw_last_error("无法发送鼠标点击");
  }
}

}  // namespace tavori::win32
