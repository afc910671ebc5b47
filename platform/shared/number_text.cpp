#include "platform/shared/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tavori {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// ASCII blanks and the ideographic space an input method may leave behind.
std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view ideographic_space = "\xE3\x80\x80";
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r')) {
      text.remove_prefix(1);
      trimmed = true;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
      text.remove_suffix(1);
      trimmed = true;
    }
    if (text.starts_with(ideographic_space)) {
      text.remove_prefix(ideographic_space.size());
      trimmed = true;
    }
    if (text.ends_with(ideographic_space)) {
      text.remove_suffix(ideographic_space.size());
      trimmed = true;
    }
  }
  return text;
}

size_t skip_digits(std::string_view text, size_t at) {
  while (at < text.size() && is_digit(text[at])) {
    ++at;
  }
  return at;
}

// Checks the whole text against the grammar so that from_chars, which stops at
// the first character it does not like, never reads a prefix of garbage.
bool is_plain_decimal(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    ++at;
  }
  const size_t whole_end = skip_digits(text, at);
  size_t mantissa_digits = whole_end - at;
  at = whole_end;
  if (at < text.size() && text[at] == '.') {
    const size_t fraction_end = skip_digits(text, at + 1);
    mantissa_digits += fraction_end - at - 1;
    at = fraction_end;
  }
  if (mantissa_digits == 0) {
    return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
    const size_t exponent_end = skip_digits(text, at);
    if (exponent_end == at) {
      return false;
    }
    at = exponent_end;
  }
  return at == text.size();
}

// Tells underflow from overflow when from_chars reports a value out of range:
// the decimal power of the first significant digit is negative for a value
// too small to hold, which is simply zero.
bool is_too_small(std::string_view text) {
  const size_t exponent_at = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponent_at);
  long long exponent = 0;
  if (exponent_at != std::string_view::npos) {
    std::string_view digits = text.substr(exponent_at + 1);
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-') {
      digits.remove_prefix(1);
    }
    for (char c : digits) {
      exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    }
    exponent = negative ? -exponent : exponent;
  }
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first_significant = mantissa.find_first_of("123456789");
  if (first_significant == std::string_view::npos) {
    return true;
  }
  const long long power = first_significant < point
                              ? static_cast<long long>(point - first_significant) - 1
                              : -static_cast<long long>(first_significant - point);
  return power + exponent < 0;
}

}  // namespace

DecimalReading read_decimal(std::string_view text) {
  text = trim_blanks(text);
  if (!is_plain_decimal(text)) {
    return {DecimalReading::Status::not_a_number, 0};
  }
  if (text.front() == '+') {
    text.remove_prefix(1);  // from_chars takes no plus sign
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (is_too_small(text)) {
      return {DecimalReading::Status::ok, 0};
    }
    return {DecimalReading::Status::out_of_range, 0};
  }
  if (!std::isfinite(value)) {
    return {DecimalReading::Status::out_of_range, 0};
  }
  if (error != std::errc{} || end != text.data() + text.size()) {
    return {DecimalReading::Status::not_a_number, 0};
  }
  return {DecimalReading::Status::ok, value};
}

}  // namespace tavori
