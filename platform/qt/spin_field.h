#pragma once

#include <QAbstractSpinBox>
#include <memory>
#include <string>

#include "platform/vocabulary/bound_text.h"
#include "platform/vocabulary/layout.h"

namespace tavori::qt {

// A spin box that keeps exactly what the user types (letters, an empty field,
// a number beyond the range): the program reads the text and decides. Every
// change of the text is written to the bound text, and a change of the bound
// text from elsewhere is shown. Only the arrows (buttons, arrow keys, wheel)
// keep to the range.
class SpinField final : public QAbstractSpinBox {
 public:
  SpinField(std::shared_ptr<BoundText> bound, const SpinRange& range, int width_chars);

  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void stepBy(int steps) override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  std::string current_text() const;
  void show_text(const std::string& text);

  std::shared_ptr<BoundText> bound_;
  SpinRange range_;
  int width_chars_;  // 0: room for the widest value of the range
};

}  // namespace tavori::qt
