#include "platform/qt/cjk_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace tavori::qt {

void use_simplified_chinese_font() {
  // Compact line heights first: at 9 points the window's content needs
  // 467 px of height with WenQuanYi Micro Hei (fonts-wqy-microhei) but
  // 515 px with Noto Sans CJK (fonts-noto-cjk), whose lines are taller.
  static const char* const candidates[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                           "Source Han Sans SC", "WenQuanYi Zen Hei"};
  QFont font = QApplication::font();
  if (font.pointSize() <= 0) {
    font.setPointSize(9);  // a desktop that sizes its font in pixels: Windows' message font size
  }
  const QStringList installed = QFontDatabase::families();
  for (const char* family : candidates) {
    if (installed.contains(QLatin1String(family))) {
      font.setFamilies({QString::fromLatin1(family)});
      break;
    }
  }
  QApplication::setFont(font);
}

}  // namespace tavori::qt
