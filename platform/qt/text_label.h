#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "platform/vocabulary/bound_text.h"

namespace tavori::qt {

// A one-style label: plain text, left-justified, optionally a fixed number of
// characters wide (longer text is cut off at the right).
//
// A label bound to a text draws it at most once a frame of the screen: a new
// text a frame or more after the last one drawn is drawn at once, and texts
// that follow it within its frame are held, the latest replacing the one
// before, and drawn when the frame is over. So a text that changes thousands of times a second
// costs what the screen can show, and its last change always shows.
class TextLabel final : public QLabel {
 public:
  TextLabel(const std::string& text, int width_chars);

  // Shows `bound` from now on, following every change.
  void show_bound(const std::shared_ptr<BoundText>& bound);
  // Draws a text held for the end of the frame now, for a window that is
  // about to be painted at once.
  void show_held_text();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QSize with_char_width(QSize natural) const;
  void show_text(const QString& text);
  void draw_text(const QString& text);
  int frame_milliseconds() const;
  void hold_natural_size();

  int width_chars_;                  // 0: as wide as the text
  bool holds_natural_size_ = false;  // a bound label, whose text changes
  QElapsedTimer drawn_;              // since the last text was drawn
  QTimer frame_;                     // runs to the end of that text's frame while one is held
  std::optional<QString> held_;      // the latest text set within the frame
};

}  // namespace tavori::qt
