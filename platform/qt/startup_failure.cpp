#include "platform/startup_failure.h"
#include "platform/shared/stderr_note.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace tavori {

// Before the window exists Qt may have no connection to show a dialog on;
// a program started from a menu has its standard error kept in the session log.
void report_startup_failure(const std::string& message) {
  note_on_stderr(message);
}

void report_before_exit(const std::string& chinese, const std::string& english) {
  note_on_stderr(chinese + " / " + english);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return;  // no desktop connection: the line above is all there can be
  }
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavori"), QString::fromStdString(chinese),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace tavori
