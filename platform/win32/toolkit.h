#pragma once

#include <memory>

#include "platform/toolkit.h"
#include "platform/win32/desktop_notes.h"

namespace tavori::win32 {

// The toolkit whose on_desktop_note shows what is told to `notes`.
std::unique_ptr<tavori::Toolkit> make_toolkit(std::shared_ptr<DesktopNotes> notes);
// The same with notes nobody else tells: for a window without the key hook.
std::unique_ptr<tavori::Toolkit> make_toolkit();

}  // namespace tavori::win32
