#pragma once

namespace tavori::qt {

// When the X server goes away, Qt's X11 plugin reports it and calls exit(1),
// which runs static destructors under threads that still use them. Once this
// is on, such a report ends the process at once instead: a message on stderr
// and exit status 1. Needs the QApplication; a no-op on other platforms.
void watch_for_lost_display();

// Before the QApplication (and with it the connection) goes.
void stop_watching_for_lost_display();

}  // namespace tavori::qt
