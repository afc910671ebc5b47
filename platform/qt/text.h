#pragma once

#include <QString>
#include <string>

namespace tavori::qt {

// The program's texts are UTF-8; Qt's are UTF-16.
inline QString to_qt(const std::string& text) {
  return QString::fromStdString(text);
}
inline std::string from_qt(const QString& text) {
  return text.toStdString();
}

}  // namespace tavori::qt
