#pragma once

#include <QLabel>
#include <memory>
#include <string>

#include "platform/bound_text.h"

namespace tavori::qt {

// A one-style label: plain text, left-justified, optionally a fixed number of
// characters wide (longer text is cut off at the right).
class TextLabel final : public QLabel {
 public:
  TextLabel(const std::string& text, int width_chars);

  // Shows `bound` from now on, following every change.
  void show_bound(const std::shared_ptr<BoundText>& bound);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QSize with_char_width(QSize natural) const;
  void show_text(const QString& text);
  void hold_natural_size();

  int width_chars_;                  // 0: as wide as the text
  bool holds_natural_size_ = false;  // a bound label, whose text changes
};

}  // namespace tavori::qt
