#include "platform/linux_backends/openers.h"
#include "platform/linux_backends/x11_link.h"
#include "platform/qt/display_check.h"
#include "platform/shared/stderr_note.h"
#include "platform/x11/key_hook.h"
#include "platform/x11/mouse.h"

namespace tavori::linux_backends {

std::unique_ptr<qt::Toolkit> open_x11_toolkit(int& argc, char** argv, const std::string& note) {
  if (qt::select_x11_platform()) {
    qt::require_reachable_display();
  }
  return std::make_unique<qt::Toolkit>(argc, argv, std::make_unique<X11Link>(note));
}

Desktop open_x11_desktop(int& argc, char** argv, const std::string& note) {
  Desktop desktop;
  desktop.mouse = x11::make_mouse();
  if (!note.empty()) {
    note_on_stderr(note);
  }
  desktop.toolkit = open_x11_toolkit(argc, argv, note);
  desktop.key_hook = x11::make_key_hook();
  return desktop;
}

}  // namespace tavori::linux_backends
