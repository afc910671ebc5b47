#pragma once

#include <string>

#include "platform/vocabulary/layout.h"

namespace tavori {

// The text a spin box shows after its arrows were pressed `steps` times
// (negative: down). The arrows stay within the range; a text that is no number
// starts again from the bottom of the range.
std::string stepped_spin_text(const std::string& current, const SpinRange& range, int steps);

// A spin box's value as the arrows write it, e.g. "3" or "0.3".
std::string format_spin_value(double value, const SpinRange& range);

}  // namespace tavori
