#pragma once

namespace tavori::linux_desktop {

// The X server went away: the toolkit and the mouse each notice on their own
// connection, whichever first. One message, then the process ends at once,
// without exit()'s static destructors running under threads still at work.
[[noreturn]] void end_process_for_display_loss() noexcept;

}  // namespace tavori::linux_desktop
