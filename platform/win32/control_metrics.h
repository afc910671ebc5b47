#pragma once

#include <windows.h>

#include "platform/vocabulary/layout.h"
#include "platform/win32/layout_pass.h"
#include "platform/win32/message_font.h"

namespace tavori::win32 {

// Natural sizes of the native controls a layout node becomes, at one DPI:
// labels as wide as their text or their width in characters, buttons and spin
// boxes with the room their frames need around the text.
Size natural_control_size(const LayoutNode& node, const MessageFont& font, UINT dpi);

// Room inside a group box's frame; the top includes the caption.
GroupInsets group_box_insets(const MessageFont& font, UINT dpi);

// Width the up-down arrows take at the right of a spin box.
int spin_arrows_width(UINT dpi);

}  // namespace tavori::win32
