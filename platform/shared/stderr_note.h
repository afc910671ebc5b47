#pragma once

#include <string_view>

namespace tavori {

// One line on standard error, marked as this program's: "tavori: <text>".
// For someone who started Tavori from a terminal; what the user must know
// also goes into the window.
void note_on_stderr(std::string_view text);

}  // namespace tavori
