#pragma once

#include <string_view>

namespace tavori {

// A field's text read as a plain decimal number: optional blanks around it, an
// optional sign, digits with an optional point, an optional exponent ("2.9",
// "+3", "1e3"). Anything else, including "nan", "inf" and hex, is no number.
struct DecimalReading {
  enum class Status { ok, not_a_number, out_of_range };
  Status status = Status::not_a_number;
  double value = 0;
};

DecimalReading read_decimal(std::string_view text);

}  // namespace tavori
