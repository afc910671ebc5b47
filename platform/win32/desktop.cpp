#include "platform/desktop.h"

#include "platform/win32/desktop_notes.h"
#include "platform/win32/integrity_boundary.h"
#include "platform/win32/key_hook.h"
#include "platform/win32/mouse.h"
#include "platform/win32/power_throttling.h"
#include "platform/win32/recording_warning.h"
#include "platform/win32/toolkit.h"

namespace tavori {

// Windows has one backend; the mouse comes first so that a failing input
// system is reported before any window appears. The key hook tells the
// window through the toolkit when the hotkeys are lost, and when a point
// recorded with them lies on a window Windows keeps the clicks from.
Desktop open_desktop(int& /*argc*/, char** /*argv*/) {
  // What comes of it changes nothing the program does, so it goes unreported.
  win32::opt_this_process_out_of_power_throttling();
  auto notes = std::make_shared<win32::DesktopNotes>();
  Desktop desktop;
  desktop.mouse = win32::make_mouse();
  desktop.toolkit = win32::make_toolkit(notes);
  const auto tell = [notes](const std::string& note) { notes->tell(note); };
  desktop.key_hook = win32::warn_on_unclickable_recordings(
      win32::make_key_hook(win32::KeyHookSettings{.tell = tell}), win32::integrity_boundary(),
      tell);
  return desktop;
}

}  // namespace tavori
