#pragma once

#include <functional>

#include "platform/vocabulary/layout.h"

namespace tavori {

// When the content is taller than the window the program asked for, the
// space between items gives way before the window grows: the vertical
// margins of the description shrink step by step, down to this share of
// what it says. Text, controls and the horizontal margins keep their size.
inline constexpr int tightest_spacing_percent = 40;

// The largest share of the vertical margins (100, 90, ... down to the
// tightest) at which `height_at(percent)` is no more than `available`; the
// tightest share when even that is taller, where the window has to grow.
int spacing_that_fits(int available, const std::function<int(int percent)>& height_at);

// `pixels` of vertical margin at `percent` of its size, rounded down.
int tightened(int pixels, int percent);

// The description with every node's top and bottom margins at `percent`.
LayoutNode with_vertical_spacing(const LayoutNode& node, int percent);

}  // namespace tavori
