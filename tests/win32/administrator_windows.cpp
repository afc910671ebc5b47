// Linked into a copy of tavori.exe for the tests, and only there: the copy
// sees itself as an ordinary program and every other program's windows as
// those of programs started as administrator, whose messages Windows refuses,
// as Windows would show them. Wine has no integrity levels of its own.
#include <windows.h>

#include <memory>

#include "platform/win32/integrity_boundary.h"

namespace {

using namespace tavori::win32;

bool belongs_to_this_process(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

class AdministratorsAround final : public IntegrityBoundary {
 public:
  std::optional<IntegrityLevel> own_level() override { return SECURITY_MANDATORY_MEDIUM_RID; }

  LevelReading level_of_window(HWND window) override {
    return LevelReading::of(belongs_to_this_process(window) ? SECURITY_MANDATORY_MEDIUM_RID
                                                            : SECURITY_MANDATORY_HIGH_RID);
  }

  MessageFate send_null_message(HWND window, std::chrono::milliseconds patience) override {
    if (!belongs_to_this_process(window)) {
      return MessageFate::refused;
    }
    return system_integrity_boundary()->send_null_message(window, patience);
  }
};

// Before main(), so the program asks this boundary from its first look.
const bool replaced = (replace_integrity_boundary(std::make_shared<AdministratorsAround>()), true);

}  // namespace
