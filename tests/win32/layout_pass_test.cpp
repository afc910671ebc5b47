#include "platform/win32/layout_pass.h"

#include <gtest/gtest.h>

namespace tavori::win32::testing {
namespace {

// Leaves measure 10 px per character of their text (or of their width in
// characters) and 20 px high, so expected boxes can be worked out by hand.
LayoutRules rules_for_test() {
  LayoutRules rules;
  rules.measure_leaf = [](const LayoutNode& node) {
    const int chars = node.width_chars > 0 ? node.width_chars : static_cast<int>(node.text.size());
    return Size{10 * chars, 20};
  };
  rules.group_box = {2, 16, 2, 4};
  return rules;
}

LayoutNode leaf(NodeKind kind, std::string text, Margins margins = {}) {
  LayoutNode node;
  node.kind = kind;
  node.text = std::move(text);
  node.margins = margins;
  return node;
}

LayoutNode container(NodeKind kind, std::vector<LayoutNode> children, Margins margins = {},
                     bool stretch = false) {
  LayoutNode node;
  node.kind = kind;
  node.children = std::move(children);
  node.margins = margins;
  node.stretch = stretch;
  return node;
}

TEST(LayoutPass, StackPutsChildrenTopToBottomWithTheirMargins) {
  LayoutNode stretched = leaf(NodeKind::label, "abc", Margins::symmetric(10, 8));
  stretched.stretch = true;
  const LayoutNode root =
      container(NodeKind::stack, {stretched, leaf(NodeKind::label, "abcd", {12, 2, 12, 0})});

  const std::vector<Box> boxes = arrange(root, {0, 0, 520, 470}, rules_for_test());

  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], (Box{0, 0, 520, 470}));
  EXPECT_EQ(boxes[1], (Box{10, 8, 500, 20})) << "stretched: the width minus its margins";
  EXPECT_EQ(boxes[2], (Box{12, 8 + 20 + 8 + 2, 40, 20})) << "natural width, kept to the left";
}

TEST(LayoutPass, GroupBoxPlacesItsContentInsideFrameAndCaption) {
  LayoutNode row =
      container(NodeKind::row, {leaf(NodeKind::button, "ok")}, Margins::symmetric(10, 6), true);
  LayoutNode group = container(NodeKind::group_box, {row}, Margins::symmetric(10, 8), true);
  group.text = "caption";
  const LayoutNode root = container(NodeKind::stack, {group});

  const std::vector<Box> boxes = arrange(root, {0, 0, 520, 470}, rules_for_test());

  ASSERT_EQ(boxes.size(), 4u);
  // Group: 16 caption + 6 + 20 + 6 + 4 bottom = 52 high.
  EXPECT_EQ(boxes[1], (Box{10, 8, 500, 52}));
  EXPECT_EQ(boxes[2], (Box{10 + 2 + 10, 8 + 16 + 6, 500 - 4 - 20, 20}));
  EXPECT_EQ(boxes[3], (Box{22, 30, 20, 20}));
}

TEST(LayoutPass, RowPutsChildrenLeftToRightCentredInTheTallest) {
  LayoutNode tall = leaf(NodeKind::spin_box, "x", {0, 10, 0, 10});  // 40 px with margins
  const LayoutNode row =
      container(NodeKind::row,
                {leaf(NodeKind::label, "ab"), leaf(NodeKind::label, "abc", {4, 0, 8, 0}), tall});

  const std::vector<Box> boxes = arrange(row, {0, 0, 300, 40}, rules_for_test());

  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[1], (Box{0, 10, 20, 20}));
  EXPECT_EQ(boxes[2], (Box{24, 10, 30, 20}));
  EXPECT_EQ(boxes[3], (Box{20 + 4 + 30 + 8, 10, 10, 20}));
}

TEST(LayoutPass, GridColumnsAreAsWideAsTheirWidestCell) {
  auto cell = [](std::string text, int row, int column) {
    LayoutNode node = leaf(NodeKind::label, std::move(text), {0, 4, 0, 4});
    node.grid_row = row;
    node.grid_column = column;
    return node;
  };
  const LayoutNode grid = container(
      NodeKind::grid, {cell("a", 0, 0), cell("wide", 0, 1), cell("longer", 1, 0), cell("b", 1, 1)});

  const std::vector<Box> boxes = arrange(grid, {0, 0, 500, 56}, rules_for_test());

  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[1], (Box{0, 4, 10, 20}));
  EXPECT_EQ(boxes[2], (Box{60, 4, 40, 20})) << "column 1 starts after the 60 px column 0";
  EXPECT_EQ(boxes[3], (Box{0, 28 + 4, 60, 20}));
  EXPECT_EQ(boxes[4], (Box{60, 32, 10, 20}));
}

TEST(LayoutPass, MarginsAreScaledForTheDisplay) {
  LayoutRules rules = rules_for_test();
  rules.scale = [](int pixels) { return pixels * 3 / 2; };  // 144 DPI
  const LayoutNode root =
      container(NodeKind::stack, {leaf(NodeKind::label, "a", Margins::symmetric(10, 8))});

  const std::vector<Box> boxes = arrange(root, {0, 0, 780, 705}, rules);

  EXPECT_EQ(boxes[1], (Box{15, 12, 10, 20}));
}

// The room a layout needs, and how it shrinks when the window asks the
// vertical spacing to give way: the margins above and below, not those at the
// sides and not the controls.
TEST(LayoutPass, TightenedSpacingShrinksOnlyVerticalMarginsOfTheRoomNeeded) {
  LayoutNode stretched = leaf(NodeKind::label, "abc", Margins::symmetric(10, 8));
  stretched.stretch = true;
  const LayoutNode root =
      container(NodeKind::stack, {stretched, leaf(NodeKind::label, "abcd", {12, 2, 12, 0})});
  struct Case {
    int percent;
    Size needed;
    Box second;
  };
  for (const Case& spacing : {Case{100, {12 + 40 + 12, 8 + 20 + 8 + 2 + 20}, {12, 38, 40, 20}},
                              Case{50, {12 + 40 + 12, 4 + 20 + 4 + 1 + 20}, {12, 29, 40, 20}}}) {
    SCOPED_TRACE(spacing.percent);
    LayoutRules rules = rules_for_test();
    rules.vertical_spacing_percent = spacing.percent;
    EXPECT_EQ(natural_size(root, rules), spacing.needed);
    const std::vector<Box> boxes = arrange(root, {0, 0, 520, 470}, rules);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], (Box{10, 8 * spacing.percent / 100, 500, 20}));
    EXPECT_EQ(boxes[2], spacing.second);
  }
}

}  // namespace
}  // namespace tavori::win32::testing
