#include "platform/startup_failure.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace tavori {

// Before the window exists Qt may have no connection to show a dialog on;
// a program started from a menu has its standard error kept in the session log.
void report_startup_failure(const std::string& message) {
  std::fprintf(stderr, "tavori: %s\n", message.c_str());
}

void report_before_exit(const std::string& chinese, const std::string& english) {
  std::fprintf(stderr, "tavori: %s / %s\n", chinese.c_str(), english.c_str());
  std::fflush(stderr);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return;  // no desktop connection: the line above is all there can be
  }
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavori"), QString::fromStdString(chinese),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace tavori
