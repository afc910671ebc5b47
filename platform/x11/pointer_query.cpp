#include "platform/x11/pointer_query.h"

namespace tavori::x11 {

ScreenPos query_pointer(Display* display) {
  Window root = 0;
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned modifiers = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x,
                &window_y, &modifiers);
  return {root_x, root_y};
}

}  // namespace tavori::x11
