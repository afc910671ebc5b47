#include "platform/x11/xinput.h"

#include <X11/extensions/XInput2.h>

namespace tavori::x11 {

std::optional<int> xinput_2_1_opcode(Display* display) {
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  if (XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base) == 0) {
    return std::nullopt;
  }
  int major = 2;
  int minor = 1;
  if (XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
    return std::nullopt;
  }
  return opcode;
}

}  // namespace tavori::x11
