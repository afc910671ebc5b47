#pragma once

#include <QFontMetrics>
#include <QWidget>

namespace tavori::qt {

// Widths given in characters count the width of the digit '0' in the widget's
// font, as classic toolkits do.
inline int width_of_chars(const QWidget& widget, int chars) {
  return chars * widget.fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

}  // namespace tavori::qt
