#include "platform/shared/spin_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/shared/number_text.h"

namespace tavori {

std::string format_spin_value(double value, const SpinRange& range) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", range.decimals, value);
  std::string result = text;
  const bool negative_zero =
      result.starts_with('-') && result.find_first_not_of("0.", 1) == std::string::npos;
  if (negative_zero) {
    result.erase(0, 1);
  }
  return result;
}

std::string stepped_spin_text(const std::string& current, const SpinRange& range, int steps) {
  const DecimalReading reading = read_decimal(current);
  if (reading.status != DecimalReading::Status::ok) {
    return format_spin_value(range.from, range);
  }
  // Count in whole steps from the bottom so 0.1 steps do not collect rounding.
  const double steps_from_bottom = std::round((reading.value - range.from) / range.step);
  const double stepped = range.from + (steps_from_bottom + steps) * range.step;
  return format_spin_value(std::clamp(stepped, range.from, range.to), range);
}

}  // namespace tavori
