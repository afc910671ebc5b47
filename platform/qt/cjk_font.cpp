#include "platform/qt/cjk_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace tavori::qt {

void prefer_simplified_chinese_font() {
  // In order of preference: the families of fonts-noto-cjk, Adobe's release
  // of the same design, fonts-wqy-microhei, fonts-wqy-zenhei.
  static const char* const candidates[] = {"Noto Sans CJK SC", "Source Han Sans SC",
                                           "WenQuanYi Micro Hei", "WenQuanYi Zen Hei"};
  const QStringList installed = QFontDatabase::families();
  for (const char* family : candidates) {
    if (installed.contains(QLatin1String(family))) {
      QFont font = QApplication::font();
      font.setFamilies({QString::fromLatin1(family)});
      QApplication::setFont(font);
      return;
    }
  }
}

}  // namespace tavori::qt
