#include "platform/shared/spacing_fit.h"

#include <gtest/gtest.h>

namespace tavori::testing {
namespace {

// A content 100 px high with 100 px of vertical margins at full spacing.
int content_height(int percent) {
  return 100 + percent;
}

TEST(SpacingFit, KeepsTheMostSpacingThatFitsAndTheTightestWhenNothingDoes) {
  struct Case {
    int available;
    int percent;
  };
  for (const Case& fit : {Case{300, 100}, Case{200, 100}, Case{175, 70}, Case{140, 40},
                          Case{120, tightest_spacing_percent}}) {
    SCOPED_TRACE(fit.available);
    EXPECT_EQ(spacing_that_fits(fit.available, content_height), fit.percent);
  }
}

TEST(SpacingFit, TightensTopAndBottomMarginsOfEveryNodeOnly) {
  LayoutNode child;
  child.kind = NodeKind::label;
  child.margins = {12, 6, 12, 3};
  LayoutNode root;
  root.margins = Margins::symmetric(10, 8);
  root.children = {child};

  const LayoutNode tight = with_vertical_spacing(root, 50);

  EXPECT_EQ(tight.margins, (Margins{10, 4, 10, 4}));
  ASSERT_EQ(tight.children.size(), 1u);
  EXPECT_EQ(tight.children[0].margins, (Margins{12, 3, 12, 1}));
  EXPECT_EQ(tight.children[0].kind, NodeKind::label);
}

}  // namespace
}  // namespace tavori::testing
