#pragma once

#include <functional>
#include <vector>

#include "platform/vocabulary/layout.h"

namespace tavori::win32 {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in the window's client coordinates.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// Space a group box keeps between its frame and its content; `top` includes
// the caption. Device pixels.
struct GroupInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct LayoutRules {
  // Natural size of a label, button or spin box, in device pixels.
  std::function<Size(const LayoutNode&)> measure_leaf;
  // Margins in the description are pixels at 96 DPI; this gives device pixels.
  std::function<int(int)> scale = [](int pixels) { return pixels; };
  GroupInsets group_box;
  // Share of the description's vertical margins that is kept (see
  // platform/shared/spacing_fit.h); horizontal margins always stay whole.
  int vertical_spacing_percent = 100;
};

// Places every node of `root` the way a packer would: a stack and a group box
// put their children top to bottom, a row left to right (centred vertically),
// a grid in columns as wide as their widest cell (cells centred vertically,
// kept to the left). A stretched child fills its parent's width minus its
// margins; any other keeps its natural size and stays on the left. A node's
// box excludes its margins. Returns the boxes in pre-order, the root first,
// the order in which the window creates its controls.
std::vector<Box> arrange(const LayoutNode& root, Box area, const LayoutRules& rules);

// The room `root` needs with its margins: the smallest area in which
// arrange() gives every node at least its natural size.
Size natural_size(const LayoutNode& root, const LayoutRules& rules);

}  // namespace tavori::win32
