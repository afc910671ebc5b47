#pragma once

#include <string>

namespace tavori {

// Tells the user why the program could not start, where they will see it
// while no window of the program exists: a message box on Windows, whose
// programs have no console; the standard error stream on Linux, which a
// desktop session keeps in its log for programs started from a menu.
void report_startup_failure(const std::string& message);

}  // namespace tavori
