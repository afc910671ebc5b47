#pragma once

#include <memory>

#include "platform/toolkit.h"
#include "platform/win32/desktop_notes.h"

namespace tavori::win32 {

// The toolkit whose on_desktop_note shows what is told to `notes`.
std::unique_ptr<tavori::Toolkit> make_toolkit(std::shared_ptr<DesktopNotes> notes);

}  // namespace tavori::win32
