#pragma once

#include <QLayout>
#include <vector>

#include "platform/vocabulary/layout.h"

namespace tavori::qt {

// Places widgets top to bottom the way a packer does: each at its natural
// height with its margins around it (neighbouring margins add up), stretched
// to the full width or anchored left at its natural width, and the leftover
// height below the last one. When the height runs out the last widgets get
// what is left and are cut off at the bottom, instead of every widget being
// squeezed.
class PackLayout final : public QLayout {
 public:
  PackLayout() = default;
  ~PackLayout() override;

  void add(QWidget* widget, const Margins& margins, bool stretch);

  void addItem(QLayoutItem* item) override;  // no margins, anchored left
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& area) override;

 private:
  struct Packed {
    QLayoutItem* item;
    Margins margins;
    bool stretch;
  };
  std::vector<Packed> packed_;
};

}  // namespace tavori::qt
