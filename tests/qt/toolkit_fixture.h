#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/toolkit.h"

// Readable failure messages for geometry.
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << "x" << rect.height()
       << ")";
}
inline void PrintTo(const QSize& size, std::ostream* out) {
  *out << size.width() << "x" << size.height();
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
  *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace tavori::qt::testing {

// A fresh toolkit and window for each test, on Qt's offscreen platform.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The top-level widget behind `window`.
  QWidget& root_widget();
  // Shows the window and lets Qt lay it out.
  void show_window();

  std::unique_ptr<tavori::Toolkit> toolkit;
  std::unique_ptr<Window> window;
};

// The one label, button or group box under `parent` showing `text`; fails
// the test (and returns null) when there is none or more than one.
QLabel* label_showing(QWidget& parent, const QString& text);
QPushButton* button_captioned(QWidget& parent, const QString& caption);
QGroupBox* group_box_titled(QWidget& parent, const QString& title);

// Where `widget` lies in `ancestor`'s coordinates.
QRect geometry_in(const QWidget& widget, const QWidget& ancestor);

// Runs `check` on the modal dialog once one is open (polling the event loop
// that the dialog itself runs); fails the test if none opens within 5 s.
void when_modal_dialog_opens(std::function<void(QWidget& dialog)> check);

}  // namespace tavori::qt::testing
