#include "tests/qt/sample_window.h"

#include <string>
#include <utility>

namespace tavori::qt::testing {

namespace {

LayoutNode node(NodeKind kind, std::string text = {}) {
  LayoutNode item;
  item.kind = kind;
  item.text = std::move(text);
  return item;
}

LayoutNode stretched(LayoutNode item, Margins margins) {
  item.stretch = true;
  item.margins = margins;
  return item;
}

LayoutNode target_row(const char* caption, std::shared_ptr<BoundText> value, const char* button) {
  LayoutNode value_label = node(NodeKind::label);
  value_label.bound = std::move(value);
  value_label.width_chars = 20;
  value_label.margins = {4, 0, 8, 0};
  LayoutNode row = stretched(node(NodeKind::row), Margins::symmetric(10, 6));
  row.children = {node(NodeKind::label, caption), value_label, node(NodeKind::button, button)};
  return row;
}

LayoutNode settings_grid(const SampleBindings& bindings) {
  struct Row {
    const char* caption;
    SpinRange range;
  };
  const Row rows[] = {{"循环次数：", {1, 99999, 1, 0}},
                      {"点击前延时(秒)：", {0, 10, 0.1, 1}},
                      {"每轮间隔(秒)：", {0, 60, 0.1, 1}},
                      {"随机抖动(像素)：", {0, 50, 1, 0}},
                      {"启动倒计时(秒)：", {0, 10, 1, 0}}};
  LayoutNode grid = stretched(node(NodeKind::grid), Margins::symmetric(10, 6));
  for (int r = 4; r >= 0; --r) {
    LayoutNode caption = node(NodeKind::label, rows[r].caption);
    caption.width_chars = 16;
    caption.margins = Margins::symmetric(0, 4);
    caption.grid_row = r;
    LayoutNode spin = node(NodeKind::spin_box);
    spin.bound = bindings.settings[r];
    spin.width_chars = 8;
    spin.range = rows[r].range;
    spin.margins = Margins::symmetric(0, 4);
    spin.grid_row = r;
    spin.grid_column = 1;
    grid.children.push_back(caption);
    grid.children.push_back(spin);
  }
  return grid;
}

LayoutNode buttons_row() {
  LayoutNode row = stretched(node(NodeKind::row), Margins::symmetric(10, 8));
  for (const char* caption : {"开始(F8)", "停止(F9)", "测试单轮"}) {
    LayoutNode button = node(NodeKind::button, caption);
    button.margins = Margins::symmetric(6, 0);
    row.children.push_back(button);
  }
  return row;
}

LayoutNode group(const char* caption, LayoutNode content) {
  LayoutNode box = stretched(node(NodeKind::group_box, caption), Margins::symmetric(10, 8));
  box.children.push_back(std::move(content));
  return box;
}

}  // namespace

LayoutNode sample_window_layout(const SampleBindings& bindings) {
  LayoutNode targets = stretched(node(NodeKind::group_box, "坐标记录"), Margins::symmetric(10, 8));
  targets.children = {target_row("删除按钮坐标：", bindings.delete_target, "记录(F6)"),
                      target_row("确认按钮坐标：", bindings.confirm_target, "记录(F7)")};

  LayoutNode status = node(NodeKind::label);
  status.bound = bindings.status;
  status.colour = "#555555";
  status.margins = {12, 2, 12, 0};

  LayoutNode hint = stretched(node(NodeKind::label, sample_hint), Margins::symmetric(12, 6));
  hint.colour = "#666666";
  hint.themed = false;

  LayoutNode window = node(NodeKind::stack);
  window.children = {targets, group("执行设置", settings_grid(bindings)),
                     group("操作", buttons_row()), status, hint};
  return window;
}

}  // namespace tavori::qt::testing
