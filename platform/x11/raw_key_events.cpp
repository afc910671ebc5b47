#include "platform/x11/raw_key_events.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <stdexcept>
#include <string>

#include "platform/x11/connection.h"
#include "platform/x11/errors.h"
#include "platform/x11/xinput.h"

namespace tavori::x11 {

namespace {

constexpr std::string_view key_hook_purpose = "监听全局热键";

// X keycodes are 8..255; anything else cannot be one of the four.
bool is_keycode(int keycode) {
  return keycode >= 0 && keycode <= 255;
}

Key key_of_code(Display* display, int keycode) {
  if (!is_keycode(keycode)) {
    return Key::other;
  }
  const KeySym symbol =
      XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), /*group=*/0, /*level=*/0);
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

// The core keyboard's settings: auto-repeat on for this key, and XKB's delay
// and interval.
std::optional<RepeatTiming> repeat_of_code(Display* display, int keycode) {
  XKeyboardState state{};
  XGetKeyboardControl(display, &state);
  const bool repeats = state.global_auto_repeat == AutoRepeatModeOn &&
                       (state.auto_repeats[keycode / 8] & (1 << (keycode % 8))) != 0;
  unsigned delay_ms = 0;
  unsigned interval_ms = 0;
  if (!repeats || !XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay_ms, &interval_ms)) {
    return std::nullopt;
  }
  return RepeatTiming{std::chrono::milliseconds(delay_ms), std::chrono::milliseconds(interval_ms)};
}

}  // namespace

int select_raw_key_events(Display* display) {
  const std::optional<int> opcode = xinput_2_1_opcode(display);
  if (!opcode) {
    throw_missing_extension("XInput 2.1", key_hook_purpose);
  }
  unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mask_bits, XI_RawKeyPress);
  XISetMask(mask_bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof mask_bits), mask_bits};

  ErrorTrap trap(display);
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
  if (trap.first_error() != 0) {
    throw std::runtime_error("X 服务器拒绝了按键监听（X 错误码 " +
                             std::to_string(trap.first_error()) + "），无法监听全局热键。");
  }
  return *opcode;
}

std::optional<RawKeyEvent> read_raw_key_event(Display* display, int xinput_opcode, XEvent& event) {
  XGenericEventCookie& cookie = event.xcookie;
  if (cookie.type != GenericEvent || cookie.extension != xinput_opcode ||
      (cookie.evtype != XI_RawKeyPress && cookie.evtype != XI_RawKeyRelease) ||
      XGetEventData(display, &cookie) == 0) {
    return std::nullopt;
  }
  const int keycode = static_cast<const XIRawEvent*>(cookie.data)->detail;
  XFreeEventData(display, &cookie);

  RawKeyEvent key_event{key_of_code(display, keycode), cookie.evtype == XI_RawKeyPress, {}};
  if (key_event.pressed && key_event.key != Key::other) {
    key_event.repeat = repeat_of_code(display, keycode);
  }
  return key_event;
}

}  // namespace tavori::x11
