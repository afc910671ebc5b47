#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/key_hook.h"

namespace tavori::win32 {

// How often the hook thread puts a fresh hook in place of its old one, so
// that a hook Windows took away without notice is back within this time.
inline constexpr std::chrono::milliseconds hook_renewal_period{1000};

// Puts `procedure` at the head of the desktop's low-level keyboard hooks for
// the calling thread; nullptr (with GetLastError set) when Windows refuses.
using HookInstaller = std::function<HHOOK(HOOKPROC procedure)>;
HHOOK install_low_level_keyboard_hook(HOOKPROC procedure);

struct KeyHookSettings {
  std::chrono::milliseconds renewal_period = hook_renewal_period;
  HookInstaller install = &install_low_level_keyboard_hook;
  // What the user must know about the hotkeys while the program runs: that
  // they are lost, that they are back. Called on the hook thread.
  std::function<void(const std::string&)> tell;
};

std::shared_ptr<tavori::KeyHook> make_key_hook(KeyHookSettings settings = {});

// For tests: takes the running hook out of the desktop's chain as Windows
// takes out one that answered too slowly, without the hook thread knowing,
// and restarts the wait for its renewal. Returns once the hook is out, or
// false when no hook runs in this process.
bool remove_hook_unnoticed();

}  // namespace tavori::win32
