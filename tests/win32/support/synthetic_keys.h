#pragma once

#include <windows.h>

namespace tavori::win32::testing {

// Presses and releases a key through SendInput, as a keyboard would, holding
// Alt around it when asked. Returns whether Windows took every event.
bool tap_key(WORD virtual_key, bool with_alt = false);

}  // namespace tavori::win32::testing
