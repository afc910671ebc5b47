#pragma once

#include <QWidget>

#include "platform/vocabulary/layout.h"

namespace tavori::qt {

// Builds the widgets for a layout description, placed like a packer would:
// stacks top to bottom and rows left to right with the leftover space after
// the last item, grids in two columns with cells stuck to the left, and each
// item's margins as outer spacing (neighbours' margins add up). `stretch`
// counts in stacks; in rows and grids every item keeps its own width.
// Returns an unparented widget the caller takes ownership of. Throws
// std::invalid_argument for a description it cannot show, before building
// anything.
QWidget* render_layout(const LayoutNode& node);

}  // namespace tavori::qt
