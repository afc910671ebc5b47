#pragma once

#include <windows.h>

namespace tavori::win32 {

// Windows may slow a process down on battery (EcoQoS: lower clock, efficient
// cores) and, from Windows 11, ignore the timer resolution it asked for once
// its window is hidden or minimised. Either stretches the waits between
// clicks, so the program opts out of both where the system offers it.
PROCESS_POWER_THROTTLING_STATE full_speed_request();

using SetProcessInformationFunction = BOOL(WINAPI*)(HANDLE process,
                                                    PROCESS_INFORMATION_CLASS information_class,
                                                    LPVOID information, DWORD size);

enum class ThrottlingOptOut { applied, not_offered, refused };

// Hands full_speed_request() for this process to `set_information`: nullptr
// where the system has no SetProcessInformation (before Windows 8). A refusal
// (a system before Windows 10 1709, or Wine) is harmless: the process runs as
// it always did.
ThrottlingOptOut opt_out_of_power_throttling(SetProcessInformationFunction set_information);

// Looks SetProcessInformation up in kernel32 and applies the request.
ThrottlingOptOut opt_this_process_out_of_power_throttling();

}  // namespace tavori::win32
