#include "platform/desktop.h"

namespace tavori {

// Windows has one backend; the mouse comes first so that a failing input
// system is reported before any window appears.
Desktop open_desktop(int& argc, char** argv) {
  Desktop desktop;
  desktop.mouse = make_mouse();
  desktop.toolkit = make_toolkit(argc, argv);
  desktop.key_hook = make_key_hook();
  return desktop;
}

}  // namespace tavori
