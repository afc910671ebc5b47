#include "platform/x11/window_property.h"

#include <X11/Xatom.h>

namespace tavori::x11 {

std::optional<::Window> window_property(Display* display, ::Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::optional<::Window> value;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    value = *reinterpret_cast<const ::Window*>(data);  // Xlib hands format 32 over as longs
  }
  if (data != nullptr) {
    XFree(data);
  }
  return value;
}

}  // namespace tavori::x11
