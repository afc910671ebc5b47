#pragma once

namespace tavori::qt {

// Chooses the X11 platform plugin unless QT_QPA_PLATFORM already names
// another that can serve the X11 backend (offscreen, for tests), and returns
// whether the chosen plugin is X11's.
bool select_x11_platform();

// Throws std::runtime_error with a message for the user when the X server in
// DISPLAY cannot be reached. Qt itself would abort the process in that case.
void require_reachable_display();

}  // namespace tavori::qt
