#include <utility>

#include "app/settings.h"
#include "app/tavori_app.h"

namespace tavori {
namespace {

constexpr Margins box_margins = Margins::symmetric(10, 8);

LayoutNode container(NodeKind kind, Margins margins, std::vector<LayoutNode> children) {
  LayoutNode node;
  node.kind = kind;
  node.stretch = true;
  node.margins = margins;
  node.children = std::move(children);
  return node;
}

LayoutNode group_box(std::string caption, std::vector<LayoutNode> children) {
  LayoutNode node = container(NodeKind::group_box, box_margins, std::move(children));
  node.text = std::move(caption);
  return node;
}

LayoutNode label(std::string text, Margins margins = {}) {
  LayoutNode node;
  node.kind = NodeKind::label;
  node.text = std::move(text);
  node.margins = margins;
  return node;
}

LayoutNode bound_label(std::shared_ptr<BoundText> bound, int width_chars, Margins margins) {
  LayoutNode node = label({}, margins);
  node.bound = std::move(bound);
  node.width_chars = width_chars;
  return node;
}

LayoutNode button(std::string caption, std::function<void()> action, Margins margins = {}) {
  LayoutNode node;
  node.kind = NodeKind::button;
  node.text = std::move(caption);
  node.action = std::move(action);
  node.margins = margins;
  return node;
}

LayoutNode target_row(const char* caption, std::shared_ptr<BoundText> value,
                      const char* button_caption, std::function<void()> action) {
  return container(NodeKind::row, Margins::symmetric(10, 6),
                   {label(caption), bound_label(std::move(value), 20, {4, 0, 8, 0}),
                    button(button_caption, std::move(action))});
}

}  // namespace

void TavoriApp::_build_ui() {
  LayoutNode targets = group_box(
      "坐标记录",
      {target_row("删除按钮坐标：", delete_var, "记录(F6)", [this] { capture_delete(); }),
       target_row("确认按钮坐标：", confirm_var, "记录(F7)", [this] { capture_confirm(); })});

  LayoutNode grid = container(NodeKind::grid, Margins::symmetric(10, 6), {});
  const auto add_row = [&grid](int r, LayoutNode caption, LayoutNode widget) {
    for (LayoutNode* cell : {&caption, &widget}) {
      cell->grid_row = r;
      cell->margins = Margins::symmetric(0, 4);
    }
    caption.grid_column = 0;
    widget.grid_column = 1;
    grid.children.push_back(std::move(caption));
    grid.children.push_back(std::move(widget));
  };
  int r = 0;
  for (Setting setting : all_settings) {
    LayoutNode caption = label(setting_info(setting).caption);
    caption.width_chars = 16;
    LayoutNode spin;
    spin.kind = NodeKind::spin_box;
    spin.bound = setting_var(setting);
    spin.width_chars = 8;
    spin.range = setting_info(setting).spin;
    add_row(r++, std::move(caption), std::move(spin));
  }
  LayoutNode settings = group_box("执行设置", {std::move(grid)});

  constexpr Margins button_gap = Margins::symmetric(6, 0);
  LayoutNode actions =
      group_box("操作", {container(NodeKind::row, Margins::symmetric(10, 8),
                                   {button(
                                        "开始(F8)", [this] { start(); }, button_gap),
                                    button(
                                        "停止(F9)", [this] { stop(); }, button_gap),
                                    button(
                                        "测试单轮", [this] { test_once(); }, button_gap)})});

  status_var = std::make_shared<BoundText>(idle_status);
  LayoutNode status = bound_label(status_var, 0, {12, 2, 12, 0});
  status.colour = "#555555";

  LayoutNode hint = label(
      "提示：\n"
      "• 将光标移动到目标按钮上，按 F6/F7 记录坐标。\n"
      "• F8 开始，F9 停止；将鼠标移到屏幕角落可急停。\n"
      "• " +
          toolkit_.hotkey_remedy(),
      Margins::symmetric(12, 6));
  hint.stretch = true;
  hint.colour = "#666666";
  hint.themed = false;

  root.build(container(NodeKind::stack, {},
                       {std::move(targets), std::move(settings), std::move(actions),
                        std::move(status), std::move(hint)}));
}

}  // namespace tavori
