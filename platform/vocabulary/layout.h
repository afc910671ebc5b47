#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vocabulary/bound_text.h"

namespace tavori {

// Outer spacing of a layout item in pixels, like padding around a packed widget.
struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static constexpr Margins symmetric(int horizontal, int vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  friend bool operator==(const Margins&, const Margins&) = default;
};

struct SpinRange {
  double from = 0;
  double to = 0;
  double step = 1;
  int decimals = 0;  // digits after the point when the arrows rewrite the text
};

enum class NodeKind { stack, group_box, row, grid, label, button, spin_box };

// The window's content as plain data. Containers hold children; a grid's
// children carry their cell. Every toolkit renders this the same way and the
// test toolkit keeps it for inspection.
struct LayoutNode {
  NodeKind kind = NodeKind::stack;
  std::string text;                  // group box or button caption, fixed label text
  std::shared_ptr<BoundText> bound;  // label shown from / spin box written to
  int width_chars = 0;               // 0: as wide as the content needs
  std::string colour;                // "#rrggbb"; empty: the theme's colour
  bool themed = true;                // false: a plain widget outside the theme
  bool stretch = false;              // fill the parent's width minus margins
  Margins margins;
  int grid_row = 0;
  int grid_column = 0;
  SpinRange range;
  std::function<void()> action;  // button
  std::vector<LayoutNode> children;
};

}  // namespace tavori
