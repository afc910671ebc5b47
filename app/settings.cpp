#include <climits>
#include <cmath>
#include <string_view>

#include "app/settings.h"
#include "platform/precise_wait.h"
#include "platform/shared/number_text.h"

namespace tavori {
namespace {

constexpr SettingInfo setting_table[] = {
    {"循环次数：", "1", true, 1, {1, 99999, 1, 0}},
    {"点击前延时(秒)：", "0.3", false, 0, {0, 10, 0.1, 1}},
    {"每轮间隔(秒)：", "0.8", false, 0, {0, 60, 0.1, 1}},
    {"随机抖动(像素)：", "0", true, 0, {0, 50, 1, 0}},
    {"启动倒计时(秒)：", "3", true, 0, {0, 10, 1, 0}},
};

size_t index_of(Setting setting) {
  return static_cast<size_t>(setting);
}

// The caption without its full-width colon, to name the setting in a message.
std::string setting_name(Setting setting) {
  std::string_view caption = setting_info(setting).caption;
  constexpr std::string_view colon = "：";
  if (caption.ends_with(colon)) {
    caption.remove_suffix(colon.size());
  }
  return std::string(caption);
}

// A pasted novel should not flood the status line: keep the first characters,
// cut on a UTF-8 character boundary. Called as (quoted)(text): without the
// parentheses GCC 14 also finds std::quoted through the std::string argument
// and prefers it.
std::string quoted(std::string_view text) {
  constexpr size_t max_characters = 24;
  size_t characters = 0;
  size_t at = 0;
  while (at < text.size() && characters < max_characters) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
      ++at;
    }
    ++characters;
  }
  std::string result = "「" + std::string(text.substr(0, at));
  if (at < text.size()) {
    result += "…";
  }
  return result + "」";
}

[[noreturn]] void fail_not_a_number(Setting setting, const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw SettingError(setting_name(setting) + "为空，请填写数字。");
  }
  throw SettingError(setting_name(setting) + (quoted)(text) + "不是有效的数字。");
}

[[noreturn]] void fail_out_of_range(Setting setting, const std::string& text) {
  throw SettingError(setting_name(setting) + (quoted)(text) + "超出可用范围。");
}

double read_number(Setting setting, const std::string& text) {
  const DecimalReading reading = read_decimal(text);
  switch (reading.status) {
    case DecimalReading::Status::ok:
      return reading.value;
    case DecimalReading::Status::out_of_range:
      fail_out_of_range(setting, text);
    case DecimalReading::Status::not_a_number:
      break;
  }
  fail_not_a_number(setting, text);
}

}  // namespace

const SettingInfo& setting_info(Setting setting) {
  return setting_table[index_of(setting)];
}

SettingsStore::SettingsStore() {
  for (Setting setting : all_settings) {
    texts_[index_of(setting)] = setting_info(setting).default_text;
  }
}

void SettingsStore::set_text(Setting setting, std::string text) {
  std::lock_guard lock(mutex_);
  texts_[index_of(setting)] = std::move(text);
}

std::string SettingsStore::text(Setting setting) const {
  std::lock_guard lock(mutex_);
  return texts_[index_of(setting)];
}

long long SettingsStore::read_integer(Setting setting) const {
  const std::string current = text(setting);
  const double whole = std::trunc(read_number(setting, current));
  const double bounded = std::fmax(whole, setting_info(setting).lower_bound);
  // Only the bottom is bounded; the top is whatever an int can count to.
  if (bounded > INT_MAX) {
    fail_out_of_range(setting, current);
  }
  return static_cast<long long>(bounded);
}

double SettingsStore::read_seconds(Setting setting) const {
  const std::string current = text(setting);
  const double seconds = read_number(setting, current);
  if (seconds > max_wait_seconds) {
    fail_out_of_range(setting, current);
  }
  // Also turns "-0" into a plain zero.
  return seconds > setting_info(setting).lower_bound ? seconds : setting_info(setting).lower_bound;
}

long long SettingsStore::read_all_for_run() const {
  long long countdown = 0;
  for (Setting setting : all_settings) {
    if (!setting_info(setting).is_integer) {
      read_seconds(setting);
    } else if (setting == Setting::countdown) {
      countdown = read_integer(setting);
    } else {
      read_integer(setting);
    }
  }
  return countdown;
}

void SettingsStore::set_delete_target(ScreenPos pos) {
  std::lock_guard lock(mutex_);
  delete_target_ = pos;
}

void SettingsStore::set_confirm_target(ScreenPos pos) {
  std::lock_guard lock(mutex_);
  confirm_target_ = pos;
}

std::optional<ScreenPos> SettingsStore::delete_target() const {
  std::lock_guard lock(mutex_);
  return delete_target_;
}

std::optional<ScreenPos> SettingsStore::confirm_target() const {
  std::lock_guard lock(mutex_);
  return confirm_target_;
}

}  // namespace tavori
