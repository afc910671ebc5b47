#include "tests/qt/toolkit_fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/linux_backends/openers.h"
#include "platform/qt/main_window.h"

namespace tavori::qt::testing {

namespace {

// QApplication keeps a reference to argc for its whole life.
int test_argc = 1;
char test_program_name[] = "tavori_qt_test";
char* test_argv[] = {test_program_name, nullptr};

void poll_for_modal_dialog(std::function<void(QWidget&)> check, QElapsedTimer waited) {
  if (QWidget* dialog = QApplication::activeModalWidget()) {
    check(*dialog);
    return;
  }
  if (waited.elapsed() > 5000) {
    ADD_FAILURE() << "no modal dialog opened";
    return;
  }
  QTimer::singleShot(10,
                     [check = std::move(check), waited] { poll_for_modal_dialog(check, waited); });
}

template <typename W, typename TextOf>
W* only_widget_showing(QWidget& parent, const QString& text, TextOf text_of) {
  W* found = nullptr;
  int matches = 0;
  for (W* widget : parent.findChildren<W*>()) {
    if (text_of(*widget) == text) {
      found = widget;
      ++matches;
    }
  }
  EXPECT_EQ(matches, 1) << "widgets showing \"" << text.toStdString() << "\"";
  return matches == 1 ? found : nullptr;
}

}  // namespace

QLabel* label_showing(QWidget& parent, const QString& text) {
  // A bound label draws at most once a frame: a text set within the frame of
  // the one before shows when that frame ends.
  const auto labels_showing = [&] {
    const QList<QLabel*> labels = parent.findChildren<QLabel*>();
    return std::count_if(labels.begin(), labels.end(),
                         [&](const QLabel* label) { return label->text() == text; });
  };
  (void)QTest::qWaitFor([&] { return labels_showing() == 1; }, 1000);
  return only_widget_showing<QLabel>(parent, text, [](const QLabel& w) { return w.text(); });
}

QPushButton* button_captioned(QWidget& parent, const QString& caption) {
  return only_widget_showing<QPushButton>(parent, caption,
                                          [](const QPushButton& w) { return w.text(); });
}

QGroupBox* group_box_titled(QWidget& parent, const QString& title) {
  return only_widget_showing<QGroupBox>(parent, title,
                                        [](const QGroupBox& w) { return w.title(); });
}

void ToolkitTest::SetUp() {
  toolkit = linux_backends::open_x11_toolkit(test_argc, test_argv);
  window = toolkit->create_window();
}

void ToolkitTest::TearDown() {
  window.reset();
  toolkit.reset();
}

QWidget& ToolkitTest::root_widget() {
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (dynamic_cast<qt::RootWidget*>(candidate) != nullptr) {
      return *candidate;
    }
  }
  throw std::logic_error("the window has no top-level widget");
}

void ToolkitTest::show_window() {
  root_widget().show();
  QApplication::processEvents();
}

QRect geometry_in(const QWidget& widget, const QWidget& ancestor) {
  return QRect(widget.mapTo(&ancestor, QPoint(0, 0)), widget.size());
}

void when_modal_dialog_opens(std::function<void(QWidget& dialog)> check) {
  QElapsedTimer waited;
  waited.start();
  QTimer::singleShot(0,
                     [check = std::move(check), waited] { poll_for_modal_dialog(check, waited); });
}

}  // namespace tavori::qt::testing
