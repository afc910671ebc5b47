#pragma once

#include <windows.h>

#include <string>

namespace tavori::win32::testing {

// The events through which a test has the key hook of a tavori.exe copy
// built with hook_removal_listener.cpp taken away: one per process.
inline std::wstring hook_removal_request_name(DWORD process) {
  return L"Local\\TavoriTestRemoveKeyHook." + std::to_wstring(process);
}
inline std::wstring hook_removal_done_name(DWORD process) {
  return L"Local\\TavoriTestKeyHookRemoved." + std::to_wstring(process);
}

}  // namespace tavori::win32::testing
