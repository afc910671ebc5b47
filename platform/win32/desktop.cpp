#include "platform/desktop.h"

#include "platform/win32/desktop_notes.h"
#include "platform/win32/key_hook.h"
#include "platform/win32/power_throttling.h"
#include "platform/win32/toolkit.h"

namespace tavori {

// Windows has one backend; the mouse comes first so that a failing input
// system is reported before any window appears. The key hook tells the
// window through the toolkit when the hotkeys are lost.
Desktop open_desktop(int& /*argc*/, char** /*argv*/) {
  // What comes of it changes nothing the program does, so it goes unreported.
  win32::opt_this_process_out_of_power_throttling();
  auto notes = std::make_shared<win32::DesktopNotes>();
  Desktop desktop;
  desktop.mouse = make_mouse();
  desktop.toolkit = win32::make_toolkit(notes);
  desktop.key_hook = win32::make_key_hook(
      win32::KeyHookSettings{.tell = [notes](const std::string& note) { notes->tell(note); }});
  return desktop;
}

}  // namespace tavori
