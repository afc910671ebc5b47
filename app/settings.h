#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/mouse.h"
#include "platform/vocabulary/layout.h"

namespace tavori {

// The five settings, in the order the window lists them.
enum class Setting { loop_count, step_delay, loop_delay, jitter_px, countdown };
inline constexpr std::array all_settings = {Setting::loop_count, Setting::step_delay,
                                            Setting::loop_delay, Setting::jitter_px,
                                            Setting::countdown};

struct SettingInfo {
  const char* caption;       // as the window shows it, with its full-width colon
  const char* default_text;  // what the spin box shows at start
  bool is_integer;
  double lower_bound;  // applied when read; the spin range binds only the arrows
  SpinRange spin;
};
const SettingInfo& setting_info(Setting setting);

// A setting's text the program cannot use as a number. The message is short,
// in the program's language, names the setting and quotes the text.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Targets and settings shared by the UI thread, the hook thread and a run's
// worker. Readers copy out under the lock and convert outside it.
class SettingsStore {
 public:
  SettingsStore();

  void set_text(Setting setting, std::string text);
  std::string text(Setting setting) const;
  // Whole numbers cut toward zero, then the lower bound. Throws SettingError.
  long long read_integer(Setting setting) const;
  // Seconds, at least the lower bound. Throws SettingError.
  double read_seconds(Setting setting) const;
  // Reads every setting as the run reads it, in the window's order, and
  // throws the first one's SettingError. Returns the countdown.
  long long read_all_for_run() const;

  void set_delete_target(ScreenPos pos);
  void set_confirm_target(ScreenPos pos);
  std::optional<ScreenPos> delete_target() const;
  std::optional<ScreenPos> confirm_target() const;

 private:
  mutable std::mutex mutex_;
  std::array<std::string, all_settings.size()> texts_;
  std::optional<ScreenPos> delete_target_;
  std::optional<ScreenPos> confirm_target_;
};

}  // namespace tavori
