#include "platform/startup_failure.h"

#include <cstdio>

namespace tavori {

// Before the window exists Qt may have no connection to show a dialog on;
// a program started from a menu has its standard error kept in the session log.
void report_startup_failure(const std::string& message) {
  std::fprintf(stderr, "tavori: %s\n", message.c_str());
}

}  // namespace tavori
