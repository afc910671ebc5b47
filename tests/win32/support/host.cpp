#include "tests/win32/support/host.h"

#include <windows.h>

namespace tavori::win32::testing {

bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace tavori::win32::testing
