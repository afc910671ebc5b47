#include "platform/win32/layout_pass.h"

#include <algorithm>
#include <map>

#include "platform/shared/spacing_fit.h"

namespace tavori::win32 {
namespace {

class Arranger {
 public:
  explicit Arranger(const LayoutRules& rules) : rules_(rules) {}

  std::vector<Box> run(const LayoutNode& root, Box area) {
    const Margins m = scaled(root.margins);
    place(root, {area.x + m.left, area.y + m.top, area.width - m.left - m.right,
                 area.height - m.top - m.bottom});
    return std::move(boxes_);
  }

  Size room_for(const LayoutNode& root) const { return outer(root); }

 private:
  Margins scaled(const Margins& margins) const {
    const int percent = rules_.vertical_spacing_percent;
    return {rules_.scale(margins.left), tightened(rules_.scale(margins.top), percent),
            rules_.scale(margins.right), tightened(rules_.scale(margins.bottom), percent)};
  }

  // Natural size plus margins: the room a node asks of its parent.
  Size outer(const LayoutNode& node) const {
    const Size size = natural(node);
    const Margins m = scaled(node.margins);
    return {size.width + m.left + m.right, size.height + m.top + m.bottom};
  }

  Size natural(const LayoutNode& node) const {
    switch (node.kind) {
      case NodeKind::stack:
        return stacked(node);
      case NodeKind::group_box: {
        const Size content = stacked(node);
        const GroupInsets& in = rules_.group_box;
        const Size caption = rules_.measure_leaf(node);
        return {std::max(content.width + in.left + in.right, caption.width),
                content.height + in.top + in.bottom};
      }
      case NodeKind::row: {
        Size size;
        for (const LayoutNode& child : node.children) {
          const Size room = outer(child);
          size.width += room.width;
          size.height = std::max(size.height, room.height);
        }
        return size;
      }
      case NodeKind::grid: {
        const Tracks tracks = grid_tracks(node);
        Size size;
        for (const auto& [column, width] : tracks.column_widths) {
          size.width += width;
        }
        for (const auto& [row, height] : tracks.row_heights) {
          size.height += height;
        }
        return size;
      }
      case NodeKind::label:
      case NodeKind::button:
      case NodeKind::spin_box:
        return rules_.measure_leaf(node);
    }
    return {};
  }

  Size stacked(const LayoutNode& node) const {
    Size size;
    for (const LayoutNode& child : node.children) {
      const Size room = outer(child);
      size.width = std::max(size.width, room.width);
      size.height += room.height;
    }
    return size;
  }

  struct Tracks {
    std::map<int, int> column_widths;
    std::map<int, int> row_heights;
  };

  Tracks grid_tracks(const LayoutNode& grid) const {
    Tracks tracks;
    for (const LayoutNode& cell : grid.children) {
      const Size room = outer(cell);
      int& width = tracks.column_widths[cell.grid_column];
      width = std::max(width, room.width);
      int& height = tracks.row_heights[cell.grid_row];
      height = std::max(height, room.height);
    }
    return tracks;
  }

  void place(const LayoutNode& node, Box box) {
    boxes_.push_back(box);
    switch (node.kind) {
      case NodeKind::stack:
        place_stacked(node, box);
        break;
      case NodeKind::group_box: {
        const GroupInsets& in = rules_.group_box;
        place_stacked(node, {box.x + in.left, box.y + in.top, box.width - in.left - in.right,
                             box.height - in.top - in.bottom});
        break;
      }
      case NodeKind::row:
        place_in_row(node, box);
        break;
      case NodeKind::grid:
        place_in_grid(node, box);
        break;
      case NodeKind::label:
      case NodeKind::button:
      case NodeKind::spin_box:
        break;
    }
  }

  // The child's box within a parcel its parent gave it: stretched across or
  // kept to the left, and centred in the parcel's height.
  Box within_parcel(const LayoutNode& child, Box parcel) const {
    const Size size = natural(child);
    const Margins m = scaled(child.margins);
    const int width = child.stretch ? parcel.width - m.left - m.right : size.width;
    const int free_height = parcel.height - m.top - m.bottom - size.height;
    return {parcel.x + m.left, parcel.y + m.top + std::max(free_height, 0) / 2, width, size.height};
  }

  void place_stacked(const LayoutNode& node, Box inner) {
    int y = inner.y;
    for (const LayoutNode& child : node.children) {
      const int height = outer(child).height;
      place(child, within_parcel(child, {inner.x, y, inner.width, height}));
      y += height;
    }
  }

  void place_in_row(const LayoutNode& node, Box box) {
    int x = box.x;
    for (const LayoutNode& child : node.children) {
      const int width = outer(child).width;
      place(child, within_parcel(child, {x, box.y, width, box.height}));
      x += width;
    }
  }

  void place_in_grid(const LayoutNode& node, Box box) {
    const Tracks tracks = grid_tracks(node);
    std::map<int, int> column_x;
    int x = box.x;
    for (const auto& [column, width] : tracks.column_widths) {
      column_x[column] = x;
      x += width;
    }
    std::map<int, int> row_y;
    int y = box.y;
    for (const auto& [row, height] : tracks.row_heights) {
      row_y[row] = y;
      y += height;
    }
    for (const LayoutNode& cell : node.children) {
      const Box parcel{column_x[cell.grid_column], row_y[cell.grid_row],
                       tracks.column_widths.at(cell.grid_column),
                       tracks.row_heights.at(cell.grid_row)};
      place(cell, within_parcel(cell, parcel));
    }
  }

  const LayoutRules& rules_;
  std::vector<Box> boxes_;
};

}  // namespace

std::vector<Box> arrange(const LayoutNode& root, Box area, const LayoutRules& rules) {
  return Arranger(rules).run(root, area);
}

Size natural_size(const LayoutNode& root, const LayoutRules& rules) {
  return Arranger(rules).room_for(root);
}

}  // namespace tavori::win32
