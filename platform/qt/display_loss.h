#pragma once

namespace tavori::qt {

// When the X server goes away, Qt's X11 plugin reports it and calls exit(1),
// which runs static destructors under threads that still use them. Once this
// is on, such a report ends the process at once instead: a message on stderr
// and exit status 1. Needs the QApplication; a no-op on other platforms.
void end_process_on_display_loss();

// Before the QApplication (and with it the connection) goes.
void stop_watching_display();

}  // namespace tavori::qt
