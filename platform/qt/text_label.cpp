#include "platform/qt/text_label.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>

#include "platform/shared/frame_time.h"

#include "platform/qt/char_width.h"
#include "platform/qt/text.h"

namespace tavori::qt {

TextLabel::TextLabel(const std::string& text, int width_chars)
    : QLabel(to_qt(text)), width_chars_(width_chars) {
  setTextFormat(Qt::PlainText);
  // Top: a label the window cuts off at the bottom keeps its first lines.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  connect(&frame_, &QTimer::timeout, this, [this] { show_held_text(); });
}

void TextLabel::show_bound(const std::shared_ptr<BoundText>& bound) {
  holds_natural_size_ = true;
  draw_text(to_qt(bound->get()));
  // The text outlives the window; a label already gone is simply skipped.
  bound->observe([label = QPointer<TextLabel>(this)](const std::string& text) {
    if (label) {
      label->show_text(to_qt(text));
    }
  });
}

// Only a text that comes within a frame of the last one drawn starts a
// timer, so a text that changes less often than that costs no wake-up more.
void TextLabel::show_text(const QString& text) {
  if (frame_.isActive()) {
    held_ = text;
    return;
  }
  const int frame = frame_milliseconds();
  const qint64 since_drawn = drawn_.isValid() ? drawn_.elapsed() : frame;
  if (since_drawn >= frame) {
    draw_text(text);
    return;
  }
  held_ = text;
  frame_.start(static_cast<int>(frame - since_drawn));
}

void TextLabel::show_held_text() {
  frame_.stop();
  if (held_) {
    const QString text = std::move(*held_);
    held_.reset();
    draw_text(text);
  }
}

// A label whose size may change makes Qt lay the whole window out again at
// every new text, measuring every text in it; the status line changes with
// every round. Held at a fixed size, its natural one, the label repaints
// alone when its new text needs the same room, and its size (and with it the
// layout) changes only when the text needs another.
void TextLabel::draw_text(const QString& text) {
  setText(text);
  hold_natural_size();
  drawn_.start();
}

int TextLabel::frame_milliseconds() const {
  const QScreen* shown_on = screen();
  return static_cast<int>(frame_time(shown_on != nullptr ? shown_on->refreshRate() : 0).count());
}

void TextLabel::hold_natural_size() {
  const QSize natural = sizeHint();
  if (minimumSize() != natural || maximumSize() != natural) {
    setFixedSize(natural);
  }
}

// The natural size follows the font and the style, which can still change
// after the text was set.
bool TextLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  if (holds_natural_size_ && event->type() == QEvent::Polish) {
    hold_natural_size();
  }
  return handled;
}

void TextLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (holds_natural_size_ &&
      (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
       event->type() == QEvent::ContentsRectChange)) {
    hold_natural_size();
  }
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
