#pragma once

#include <windows.h>

namespace tavori::win32::testing {

// Presses and releases a key through SendInput, as a keyboard would, holding
// the modifier `held` (VK_CONTROL, VK_SHIFT, VK_MENU) around it when one is
// given. Returns whether Windows took every event.
bool tap_key(WORD virtual_key, WORD held = 0);

}  // namespace tavori::win32::testing
