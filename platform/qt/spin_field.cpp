#include "platform/qt/spin_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

#include "platform/qt/char_width.h"
#include "platform/qt/text.h"
#include "platform/shared/callback_guard.h"
#include "platform/shared/spin_step.h"

namespace tavori::qt {

namespace {

// QLineEdit keeps 2 px between its frame and the text on either side, and
// the cursor needs one more pixel after the last character.
constexpr int line_edit_text_margins = 2 * 2 + 1;

}  // namespace

SpinField::SpinField(std::shared_ptr<BoundText> bound, const SpinRange& range, int width_chars)
    : bound_(std::move(bound)), range_(range), width_chars_(width_chars) {
  lineEdit()->setText(to_qt(bound_->get()));
  connect(lineEdit(), &QLineEdit::textChanged, this,
          [this](const QString& text) { run_guarded([&] { bound_->set(from_qt(text)); }); });
  // The text outlives the window; a field already gone is simply skipped.
  bound_->observe([field = QPointer<SpinField>(this)](const std::string& text) {
    if (field) {
      field->show_text(text);
    }
  });
}

QValidator::State SpinField::validate(QString& /*input*/, int& /*pos*/) const {
  return QValidator::Acceptable;
}

void SpinField::fixup(QString& /*input*/) const {}

void SpinField::stepBy(int steps) {
  show_text(stepped_spin_text(current_text(), range_, steps));
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
  // An arrow is live while pressing it would change the text: at the top of
  // the range only the down arrow is.
  const std::string text = current_text();
  StepEnabled enabled = StepNone;
  if (stepped_spin_text(text, range_, 1) != text) {
    enabled |= StepUpEnabled;
  }
  if (stepped_spin_text(text, range_, -1) != text) {
    enabled |= StepDownEnabled;
  }
  return enabled;
}

std::string SpinField::current_text() const {
  return from_qt(lineEdit()->text());
}

void SpinField::show_text(const std::string& text) {
  if (current_text() != text) {
    lineEdit()->setText(to_qt(text));  // textChanged writes it to the bound text
  }
  update();  // the arrows' enabled state follows the text
}

QSize SpinField::sizeHint() const {
  ensurePolished();
  int text_width = 0;
  if (width_chars_ > 0) {
    text_width = width_of_chars(*this, width_chars_);
  } else {
    for (double end : {range_.from, range_.to}) {
      text_width = std::max(text_width,
                            fontMetrics().horizontalAdvance(to_qt(format_spin_value(end, range_))));
    }
  }
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const int text_height = lineEdit()->sizeHint().height();
  const QSize framed = style()->sizeFromContents(
      QStyle::CT_SpinBox, &option, QSize(text_width + line_edit_text_margins, text_height), this);
  // As tall as a text field, not taller: the window's height is fixed.
  return {framed.width(), text_height};
}

QSize SpinField::minimumSizeHint() const {
  return sizeHint();
}

}  // namespace tavori::qt
