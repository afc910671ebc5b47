#include "platform/startup_failure.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/utf16.h"

namespace tavori {

// tavori.exe is a GUI program: nobody reads its standard error unless a
// console or a test redirected it, so the message box is what the user sees.
void report_startup_failure(const std::string& message) {
  std::fprintf(stderr, "tavori: %s\n", message.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, win32::to_utf16(message).c_str(), L"Tavori",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tavori
