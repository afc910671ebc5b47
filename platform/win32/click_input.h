#pragma once

#include "platform/mouse.h"

namespace tavori::win32 {

// Moves the pointer onto `target` and presses and releases the user's
// primary button there, all three in one SendInput: Windows puts them into
// the input stream together, so nothing (the user's hand, another program's
// input) comes between the move and the click. Returns once Windows has
// taken them; throws std::runtime_error when it takes fewer than all three.
void send_click_at(ScreenPos target);

}  // namespace tavori::win32
