#pragma once

namespace tavori::linux_desktop {

// The X server went away: the toolkit and the mouse each notice on their own
// connection, whichever first. One message, then the process ends at once,
// without exit()'s static destructors running under threads still at work.
[[noreturn]] void exit_for_lost_display() noexcept;

}  // namespace tavori::linux_desktop
