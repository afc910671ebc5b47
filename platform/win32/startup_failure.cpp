#include "platform/startup_failure.h"

#include <windows.h>

#include <cstdio>

#include "platform/shared/stderr_note.h"
#include "platform/win32/utf16.h"

namespace tavori {

namespace {

// tavori.exe is a GUI program: nobody reads its standard error unless a
// console or a test redirected it, so the message box is what the user sees.
void tell(const std::string& line, const std::string& box_text, UINT icon) {
  note_on_stderr(line);
  MessageBoxW(nullptr, win32::to_utf16(box_text).c_str(), L"Tavori",
              MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace

void report_startup_failure(const std::string& message) {
  tell(message, message, MB_ICONERROR);
}

void report_before_exit(const std::string& chinese, const std::string& english) {
  tell(chinese + " / " + english, chinese, MB_ICONWARNING);
}

}  // namespace tavori
