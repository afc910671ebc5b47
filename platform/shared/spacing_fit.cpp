#include "platform/shared/spacing_fit.h"

namespace tavori {

namespace {

constexpr int spacing_step_percent = 10;

}  // namespace

int spacing_that_fits(int available, const std::function<int(int percent)>& height_at) {
  int percent = 100;
  while (percent > tightest_spacing_percent && height_at(percent) > available) {
    percent -= spacing_step_percent;
  }
  return percent;
}

int tightened(int pixels, int percent) {
  return pixels * percent / 100;
}

LayoutNode with_vertical_spacing(const LayoutNode& node, int percent) {
  LayoutNode copy = node;
  copy.margins.top = tightened(node.margins.top, percent);
  copy.margins.bottom = tightened(node.margins.bottom, percent);
  copy.children.clear();
  for (const LayoutNode& child : node.children) {
    copy.children.push_back(with_vertical_spacing(child, percent));
  }
  return copy;
}

}  // namespace tavori
