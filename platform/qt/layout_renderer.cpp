#include "platform/qt/layout_renderer.h"

#include <QBoxLayout>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QPalette>
#include <QPushButton>
#include <stdexcept>

#include "platform/qt/pack_layout.h"
#include "platform/qt/spin_field.h"
#include "platform/qt/text.h"
#include "platform/qt/text_label.h"
#include "platform/shared/callback_guard.h"

namespace tavori::qt {

namespace {

QWidget* render_node(const LayoutNode& node);

template <typename Layout>
Layout* tight(Layout* layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// The item's margins become the contents margins of a one-item layout around it.
template <typename Layout>
Layout* padded(const Margins& margins) {
  auto* cell = tight(new Layout);
  cell->setContentsMargins(margins.left, margins.top, margins.right, margins.bottom);
  return cell;
}

void fill_stack(QWidget* owner, const std::vector<LayoutNode>& children) {
  auto* stack = new PackLayout;
  stack->setContentsMargins(0, 0, 0, 0);
  owner->setLayout(stack);
  for (const LayoutNode& child : children) {
    stack->add(render_node(child), child.margins, child.stretch);
  }
}

QWidget* render_stack(const LayoutNode& node) {
  auto* stack = new QWidget;
  fill_stack(stack, node.children);
  return stack;
}

QWidget* render_group_box(const LayoutNode& node) {
  auto* box = new QGroupBox(to_qt(node.text));
  fill_stack(box, node.children);
  return box;
}

// Children keep their own width and sit centred in the row's height.
QWidget* render_row(const LayoutNode& node) {
  auto* row = new QWidget;
  auto* line = tight(new QHBoxLayout(row));
  for (const LayoutNode& child : node.children) {
    auto* cell = padded<QVBoxLayout>(child.margins);
    cell->addWidget(render_node(child), 0, Qt::AlignVCenter);
    line->addLayout(cell);
  }
  line->addStretch(1);  // leftover width stays right of the last item
  return row;
}

QWidget* render_grid(const LayoutNode& node) {
  auto* grid = tight(new QGridLayout);
  for (const LayoutNode& child : node.children) {
    auto* cell = padded<QHBoxLayout>(child.margins);
    cell->addWidget(render_node(child), 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(cell, child.grid_row, child.grid_column);
  }
  // Columns as wide as their widest cell, the grid at the left.
  auto* holder = new QWidget;
  auto* line = tight(new QHBoxLayout(holder));
  line->addLayout(grid);
  line->addStretch(1);
  return holder;
}

void apply_text_colour(QWidget* widget, const std::string& colour) {
  if (colour.empty()) {
    return;
  }
  const QColor text_colour(to_qt(colour));
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(role, text_colour);
  }
  widget->setPalette(palette);
}

// Themed and plain labels look alike here: every Qt widget follows the
// application's style, and a label draws no frame or background of its own.
QWidget* render_label(const LayoutNode& node) {
  auto* label = new TextLabel(node.text, node.width_chars);
  if (node.bound) {
    label->show_bound(node.bound);
  }
  return label;
}

QWidget* render_button(const LayoutNode& node) {
  QString caption = to_qt(node.text);
  caption.replace(QLatin1Char('&'), QLatin1String("&&"));  // '&' would mark a shortcut
  auto* button = new QPushButton(caption);
  QObject::connect(button, &QPushButton::clicked, button, [action = node.action] {
    if (action) {
      run_guarded(action);
    }
  });
  return button;
}

QWidget* render_spin_box(const LayoutNode& node) {
  auto bound = node.bound ? node.bound : std::make_shared<BoundText>(node.text);
  return new SpinField(bound, node.range, node.width_chars);
}

QWidget* render_widget(const LayoutNode& node) {
  switch (node.kind) {
    case NodeKind::stack:
      return render_stack(node);
    case NodeKind::group_box:
      return render_group_box(node);
    case NodeKind::row:
      return render_row(node);
    case NodeKind::grid:
      return render_grid(node);
    case NodeKind::label:
      return render_label(node);
    case NodeKind::button:
      return render_button(node);
    case NodeKind::spin_box:
      return render_spin_box(node);
  }
  return nullptr;  // check_node() lets no other kind through
}

QWidget* render_node(const LayoutNode& node) {
  QWidget* widget = render_widget(node);
  apply_text_colour(widget, node.colour);
  return widget;
}

// Everything that can be wrong is found before the first widget exists, so a
// bad description leaves nothing half-built behind.
void check_node(const LayoutNode& node) {
  if (node.kind < NodeKind::stack || node.kind > NodeKind::spin_box) {
    throw std::invalid_argument("界面描述有误：未知的元素种类");
  }
  if (!node.colour.empty() && !QColor::isValidColorName(to_qt(node.colour))) {
    throw std::invalid_argument("界面描述有误：无效的颜色“" + node.colour + "”");
  }
  for (const LayoutNode& child : node.children) {
    if (node.kind == NodeKind::grid && (child.grid_row < 0 || child.grid_column < 0)) {
      throw std::invalid_argument("界面描述有误：网格位置不能为负数");
    }
    check_node(child);
  }
}

}  // namespace

QWidget* render_layout(const LayoutNode& node) {
  check_node(node);
  return render_node(node);
}

}  // namespace tavori::qt
