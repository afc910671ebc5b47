#include "platform/x11/raw_key_presses.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <stdexcept>
#include <string>

#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace tavori::x11 {

namespace {

constexpr std::string_view kUnableTo = "监听全局热键";

// XInput 2.1 is where raw events reach the root window whatever grabs are active.
bool server_has_xinput_2_1(Display* display, int& opcode) {
  int event_base = 0;
  int error_base = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base) == 0) {
    return false;
  }
  int major = 2;
  int minor = 1;
  return XIQueryVersion(display, &major, &minor) == Success &&
         (major > 2 || (major == 2 && minor >= 1));
}

Key key_of_symbol(KeySym symbol) {
  switch (symbol) {
    case XK_F6:
      return Key::f6;
    case XK_F7:
      return Key::f7;
    case XK_F8:
      return Key::f8;
    case XK_F9:
      return Key::f9;
    default:
      return Key::other;
  }
}

}  // namespace

int select_raw_key_presses(Display* display) {
  int opcode = 0;
  if (!server_has_xinput_2_1(display, opcode)) {
    throw_missing_extension("XInput 2.1", kUnableTo);
  }
  unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask_bits, XI_RawKeyPress);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof mask_bits), mask_bits};

  XErrorTrap trap(display);
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
  if (trap.first_error() != 0) {
    throw std::runtime_error("X 服务器拒绝了按键监听（X 错误码 " +
                             std::to_string(trap.first_error()) + "），无法监听全局热键。");
  }
  return opcode;
}

std::optional<Key> key_of_raw_press(Display* display, int xinput_opcode, XEvent& event) {
  XGenericEventCookie& cookie = event.xcookie;
  if (cookie.type != GenericEvent || cookie.extension != xinput_opcode ||
      cookie.evtype != XI_RawKeyPress || XGetEventData(display, &cookie) == 0) {
    return std::nullopt;
  }
  const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
  const KeySym symbol =
      XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), /*group=*/0, /*level=*/0);
  XFreeEventData(display, &cookie);
  return key_of_symbol(symbol);
}

}  // namespace tavori::x11
