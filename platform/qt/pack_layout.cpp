#include "platform/qt/pack_layout.h"

#include <QWidgetItem>
#include <algorithm>

namespace tavori::qt {

namespace {

QSize natural_size(const QLayoutItem& item) {
  return item.sizeHint().expandedTo(item.minimumSize()).boundedTo(item.maximumSize());
}

}  // namespace

PackLayout::~PackLayout() {
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

void PackLayout::add(QWidget* widget, const Margins& margins, bool stretch) {
  addChildWidget(widget);
  packed_.push_back({new QWidgetItem(widget), margins, stretch});
  invalidate();
}

void PackLayout::addItem(QLayoutItem* item) {
  packed_.push_back({item, Margins{}, false});
  invalidate();
}

int PackLayout::count() const {
  return static_cast<int>(packed_.size());
}

QLayoutItem* PackLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? packed_[index].item : nullptr;
}

QLayoutItem* PackLayout::takeAt(int index) {
  if (index < 0 || index >= count()) {
    return nullptr;
  }
  QLayoutItem* item = packed_[index].item;
  packed_.erase(packed_.begin() + index);
  invalidate();
  return item;
}

QSize PackLayout::sizeHint() const {
  QSize total(0, 0);
  for (const Packed& packed : packed_) {
    const QSize natural = natural_size(*packed.item);
    const Margins& m = packed.margins;
    total.setWidth(std::max(total.width(), m.left + natural.width() + m.right));
    total.rheight() += m.top + natural.height() + m.bottom;
  }
  const QMargins own = contentsMargins();
  return total.grownBy(own);
}

// A packer asks for its natural size and makes do with less.
QSize PackLayout::minimumSize() const {
  return sizeHint();
}

void PackLayout::setGeometry(const QRect& area) {
  QLayout::setGeometry(area);
  const QRect inner = area.marginsRemoved(contentsMargins());
  int top = inner.top();
  for (const Packed& packed : packed_) {
    const Margins& m = packed.margins;
    const QSize natural = natural_size(*packed.item);
    const int room_width = std::max(0, inner.width() - m.left - m.right);
    const int width = packed.stretch ? room_width : std::min(natural.width(), room_width);
    top += m.top;
    const int height = std::clamp(inner.bottom() + 1 - top, 0, natural.height());
    packed.item->setGeometry(QRect(inner.left() + m.left, top, width, height));
    top += height + m.bottom;
  }
}

}  // namespace tavori::qt
