#include "platform/win32/power_throttling.h"

namespace tavori::win32 {

// A bit in ControlMask takes that policy into the program's hands; the same
// bit left clear in StateMask turns it off.
PROCESS_POWER_THROTTLING_STATE full_speed_request() {
  PROCESS_POWER_THROTTLING_STATE request{};
  request.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
  request.ControlMask =
      PROCESS_POWER_THROTTLING_EXECUTION_SPEED | PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
  request.StateMask = 0;
  return request;
}

ThrottlingOptOut opt_out_of_power_throttling(SetProcessInformationFunction set_information) {
  if (set_information == nullptr) {
    return ThrottlingOptOut::not_offered;
  }
  PROCESS_POWER_THROTTLING_STATE request = full_speed_request();
  return set_information(GetCurrentProcess(), ProcessPowerThrottling, &request, sizeof request)
             ? ThrottlingOptOut::applied
             : ThrottlingOptOut::refused;
}

// Looked up rather than linked: a static import would keep tavori.exe from
// starting at all on a system without the function.
ThrottlingOptOut opt_this_process_out_of_power_throttling() {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const FARPROC found =
      kernel32 != nullptr ? GetProcAddress(kernel32, "SetProcessInformation") : nullptr;
  return opt_out_of_power_throttling(
      reinterpret_cast<SetProcessInformationFunction>(reinterpret_cast<void*>(found)));
}

}  // namespace tavori::win32
