#pragma once

#include <string>

namespace tavori {

// Tells the user why the program could not start, where they will see it
// while no window of the program exists: a message box on Windows, whose
// programs have no console; the standard error stream on Linux, which a
// desktop session keeps in its log for programs started from a menu.
void report_startup_failure(const std::string& message);

// Tells the user something they must know although this copy ends without a
// window of its own: in a message box in the program's language (there is a
// desktop to show it on), and on the standard error stream in both languages,
// on one line.
void report_before_exit(const std::string& chinese, const std::string& english);

}  // namespace tavori
