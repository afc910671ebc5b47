// Feeds arbitrary bytes to the reading of a setting's text: it must never
// crash, hang, hand out a non-finite number or a value outside its bounds.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "platform/precise_wait.h"
#include "platform/shared/number_text.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void check_setting(tavori::SettingsStore& store, tavori::Setting setting) {
  const tavori::SettingInfo& info = tavori::setting_info(setting);
  try {
    if (info.is_integer) {
      const long long value = store.read_integer(setting);
      require(value >= info.lower_bound && value <= INT_MAX);
    } else {
      const double seconds = store.read_seconds(setting);
      require(std::isfinite(seconds) && seconds >= info.lower_bound &&
              seconds <= tavori::max_wait_seconds && !std::signbit(seconds));
    }
  } catch (const tavori::SettingError& error) {
    require(error.what()[0] != '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tavori::DecimalReading reading = tavori::read_decimal(text);
  require(reading.status != tavori::DecimalReading::Status::ok || std::isfinite(reading.value));
  tavori::SettingsStore store;
  for (tavori::Setting setting : tavori::all_settings) {
    store.set_text(setting, text);
    check_setting(store, setting);
  }
  return 0;
}
