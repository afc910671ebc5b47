#include "platform/qt/theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <stdexcept>

namespace tavori::qt {

void apply_theme(Theme theme) {
  if (theme == Theme::standard) {
    return;
  }
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  if (fusion == nullptr) {
    throw std::runtime_error("主题 clam 不可用：缺少 Qt 的 Fusion 样式");
  }
  QApplication::setStyle(fusion);  // the application takes ownership
  // Fusion's own palette is a fixed light one; the desktop's may be dark.
  QApplication::setPalette(fusion->standardPalette());
}

}  // namespace tavori::qt
