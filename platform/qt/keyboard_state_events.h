#pragma once

namespace tavori::qt {

// Qt's X11 plugin asks the server for every change of the keyboard's state,
// and the server counts the pointer's buttons as part of it: each press and
// release of every click on the desktop, the program's own included, wakes
// Qt's event thread and then the UI thread for an event Qt has no use for.
// Asks for every other part as before, the modifiers and groups Qt follows.
// Needs the QApplication; a no-op on other platforms.
void ignore_pointer_buttons_in_keyboard_state();

}  // namespace tavori::qt
