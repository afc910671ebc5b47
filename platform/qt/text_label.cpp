#include "platform/qt/text_label.h"

#include <QPointer>

#include "platform/qt/char_width.h"
#include "platform/qt/text.h"

namespace tavori::qt {

TextLabel::TextLabel(const std::string& text, int width_chars)
    : QLabel(to_qt(text)), width_chars_(width_chars) {
  setTextFormat(Qt::PlainText);
  // Top: a label the window cuts off at the bottom keeps its first lines.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TextLabel::show_bound(const std::shared_ptr<BoundText>& bound) {
  setText(to_qt(bound->get()));
  // The text outlives the window; a label already gone is simply skipped.
  bound->observe([label = QPointer<TextLabel>(this)](const std::string& text) {
    if (label) {
      label->setText(to_qt(text));
    }
  });
}

QSize TextLabel::with_char_width(QSize natural) const {
  if (width_chars_ > 0) {
    const QMargins margins = contentsMargins();
    natural.setWidth(width_of_chars(*this, width_chars_) + margins.left() + margins.right() +
                     2 * margin());
  }
  return natural;
}

QSize TextLabel::sizeHint() const {
  return with_char_width(QLabel::sizeHint());
}

QSize TextLabel::minimumSizeHint() const {
  return with_char_width(QLabel::minimumSizeHint());
}

}  // namespace tavori::qt
