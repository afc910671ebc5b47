#pragma once

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tavori::win32 {

// A process's mandatory integrity level: the last sub-authority of its
// token's integrity label, SECURITY_MANDATORY_MEDIUM_RID for a program the
// user started as usual, SECURITY_MANDATORY_HIGH_RID for one started as
// administrator.
using IntegrityLevel = DWORD;

// What could be learned of the level of the process behind a window.
struct LevelReading {
  enum class Outcome {
    read,           // `level` holds it
    access_denied,  // Windows would not open the process or its token to us
    not_found,      // no window, no process, or a failure that says nothing of levels
  };
  Outcome outcome = Outcome::not_found;
  IntegrityLevel level = 0;

  static LevelReading of(IntegrityLevel level) { return {Outcome::read, level}; }
  static LevelReading denied() { return {Outcome::access_denied, 0}; }
  static LevelReading unknown() { return {Outcome::not_found, 0}; }
};

// What came of a message that does nothing, sent to another program's window.
enum class MessageFate { answered, unanswered, refused };

// Where Windows' isolation of programs by integrity level stands between this
// program and another's window. Windows documents it so ("SendInput function",
// "SendMessage function", "Mandatory Integrity Control"): a program may inject
// input only into programs of an equal or lower integrity level, and input
// aimed higher is dropped while SendInput still reports every event taken,
// with nothing in GetLastError; a message sent to a window of a higher level
// is blocked, the call failing with ERROR_ACCESS_DENIED. A dropped click would
// count a round that did nothing, so the program asks here before it clicks
// and before it calls on a first copy. Wine has no integrity levels: tests put
// another boundary in place to show what the program does on Windows.
class IntegrityBoundary {
 public:
  virtual ~IntegrityBoundary() = default;
  // This process's level; nothing when its own token cannot be read.
  virtual std::optional<IntegrityLevel> own_level() = 0;
  // The level of the process that owns `window`.
  virtual LevelReading level_of_window(HWND window) = 0;
  // Sends `window` a message that does nothing and waits up to `patience`
  // for its thread to answer.
  virtual MessageFate send_null_message(HWND window, std::chrono::milliseconds patience) = 0;
};

// The boundary as Windows draws it.
std::shared_ptr<IntegrityBoundary> system_integrity_boundary();

// The boundary the program asks: the system's unless a test copy of the
// program put another in place before main().
std::shared_ptr<IntegrityBoundary> integrity_boundary();
void replace_integrity_boundary(std::shared_ptr<IntegrityBoundary> boundary);

}  // namespace tavori::win32
