#pragma once

#include <optional>
#include <string>

#include "platform/mouse.h"
#include "platform/win32/integrity_boundary.h"

namespace tavori::win32 {

// Why Windows would drop a click of this program's on a window, if it would.
enum class ClickBarrier {
  none,              // the click reaches the window, or nothing says otherwise
  higher_level,      // the window's program runs at a higher level (as administrator)
  unreadable_level,  // the window's program keeps even its level from us
};

// The rule, from this program's level (nothing when it cannot be read) and
// what was read of the window's. A program we may not even look at is one
// Windows guards from us, and a click there would be dropped as surely. When
// our own level is unknown, nothing can be compared and the click goes.
ClickBarrier barrier_between(std::optional<IntegrityLevel> own, LevelReading target);

// The barrier for a click at `target`, from the window under that point.
ClickBarrier barrier_at(IntegrityBoundary& boundary, ScreenPos target);

// What the user reads when a run ends at the barrier: why, and what to do.
std::string unclickable_message(ClickBarrier barrier);

// What the user reads on recording a point behind the barrier.
std::string unclickable_recording_note(ClickBarrier barrier);

}  // namespace tavori::win32
