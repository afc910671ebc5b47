// The program's window at the fonts Linux desktops give it: every widget and
// every line of the hint inside the window, whole, with room to spare.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "app/tavori_app.h"
#include "tests/fakes/fake_key_hook.h"
#include "tests/fakes/fake_mouse.h"
#include "tests/fakes/fake_wait.h"
#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

// A desktop's font and scaling. Scaling a whole X11 desktop (Plasma's 125 %,
// GNOME's large text) reaches Qt as a font DPI: the text grows while the
// window's pixels do not, the hardest case for a fixed size. Qt's offscreen
// platform keeps 96 DPI whatever QT_FONT_DPI says, so the font is given the
// size it has at that DPI. A scale factor grows everything alike, as a
// Wayland desktop's scaling does.
struct Desktop {
  const char* name;
  const char* family;
  int points;
  int font_dpi;
  const char* scale_factor;  // QT_SCALE_FACTOR
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
  *out << desktop.name;
}

// GNOME sets Cantarell 11 and Plasma Noto Sans 10; the program keeps the
// size and takes a Chinese face. Debian's GNOME and Plasma bring Noto Sans
// CJK (fonts-noto-cjk), whose lines are the tallest of the Chinese faces.
// WenQuanYi Micro Hei at 9 points is the compact case the window was first
// drawn for: a bare X server's Qt gives 9 points.
const Desktop desktops[] = {
    {"Gnome100", "Noto Sans CJK SC", 11, 96, "1"},
    {"Gnome125", "Noto Sans CJK SC", 11, 120, "1"},
    {"Gnome150", "Noto Sans CJK SC", 11, 144, "1"},
    {"Plasma100", "Noto Sans CJK SC", 10, 96, "1"},
    {"Plasma125", "Noto Sans CJK SC", 10, 120, "1"},
    {"Plasma150", "Noto Sans CJK SC", 10, 144, "1"},
    {"WaylandScale125", "Noto Sans CJK SC", 11, 96, "1.25"},
    {"WaylandScale150", "Noto Sans CJK SC", 11, 96, "1.5"},
    {"BareX11", "WenQuanYi Micro Hei", 9, 96, "1"},
};

constexpr int room_to_spare = 2;  // px between any widget and the window's edge

class FontFitTest : public ToolkitTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    const Desktop& desktop = GetParam();
    setenv("QT_SCALE_FACTOR", desktop.scale_factor, 1);  // read as QApplication starts
    ToolkitTest::SetUp();
    if (!QFontDatabase::families().contains(QString::fromLatin1(desktop.family))) {
      GTEST_SKIP() << desktop.family << " is not installed (scripts/lib/packages.sh has it)";
    }
    QFont font(QString::fromLatin1(desktop.family));
    font.setPointSizeF(desktop.points * desktop.font_dpi / 96.0);
    QApplication::setFont(font);
    toolkit->set_theme(Theme::clam);
    app = std::make_unique<TavoriApp>(
        *window, Facilities{*toolkit, std::make_shared<tavori::testing::FakeMouse>(),
                            std::make_shared<tavori::testing::FakeKeyHook>(),
                            std::make_shared<tavori::testing::FakeWait>()});
    show_window();
  }

  void TearDown() override {
    app.reset();
    ToolkitTest::TearDown();
    unsetenv("QT_SCALE_FACTOR");
  }

  std::unique_ptr<TavoriApp> app;
};

INSTANTIATE_TEST_SUITE_P(, FontFitTest, ::testing::ValuesIn(desktops),
                         [](const ::testing::TestParamInfo<Desktop>& desktop) {
                           return std::string(desktop.param.name);
                         });

TEST_P(FontFitTest, EveryWidgetLiesWholeInsideTheWindow) {
  QWidget& root = root_widget();
  EXPECT_GE(root.width(), 520);
  EXPECT_GE(root.height(), 470);
  const QRect inside =
      root.rect().adjusted(room_to_spare, room_to_spare, -room_to_spare, -room_to_spare);
  int checked = 0;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!(qobject_cast<QLabel*>(widget) || qobject_cast<QPushButton*>(widget) ||
          qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QGroupBox*>(widget))) {
      continue;
    }
    SCOPED_TRACE(widget->metaObject()->className());
    const QRect placed = geometry_in(*widget, root);
    EXPECT_TRUE(inside.contains(placed)) << "placed at " << ::testing::PrintToString(placed);
    EXPECT_GE(widget->height(), widget->sizeHint().height());
    ++checked;
  }
  // Three group boxes, eleven labels, five buttons, five spin boxes.
  EXPECT_EQ(checked, 3 + 11 + 5 + 5);
}

TEST_P(FontFitTest, EveryLineOfTheHintIsInsideTheWindow) {
  QWidget& root = root_widget();
  QLabel* hint = nullptr;
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("提示："))) {
      hint = label;
    }
  }
  ASSERT_NE(hint, nullptr);
  const QStringList lines = hint->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 4);
  const QFontMetrics metrics(hint->font());
  const QRect placed = geometry_in(*hint, root);
  int line_top = placed.top() + hint->contentsRect().top();
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    const QRect drawn(placed.left() + hint->contentsRect().left(), line_top,
                      metrics.horizontalAdvance(line), metrics.height());
    EXPECT_LE(drawn.right() + 1, std::min(placed.right() + 1, root.width() - room_to_spare));
    EXPECT_LE(drawn.bottom() + 1, std::min(placed.bottom() + 1, root.height() - room_to_spare));
    line_top += metrics.lineSpacing();
  }
}

}  // namespace
}  // namespace tavori::qt::testing
