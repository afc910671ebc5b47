// The window's close request, theme, immediate repaint and refused layouts.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QStyle>
#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(ToolkitTest, ACloseRequestGoesToTheHandlerAndClosesNothingByItself) {
  int requests = 0;
  window->on_close_request([&] { ++requests; });
  show_window();
  EXPECT_FALSE(root_widget().close());  // what the window manager's close button does
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(root_widget().isVisible());
}

TEST_F(ToolkitTest, AHandlerThatDestroysTheWindowEndsTheLoop) {
  window->on_close_request([this] { window->destroy(); });
  toolkit->after(0ms, [this] { root_widget().close(); });
  toolkit->after(20s, [this] {
    ADD_FAILURE() << "the event loop did not end";
    window->destroy();
  });
  toolkit->run();
  EXPECT_FALSE(root_widget().isVisible());
}

TEST_F(ToolkitTest, ClamIsFusionWithALightPaletteWhateverTheDesktopSays) {
  QApplication::setStyle(QStringLiteral("Windows"));
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  QApplication::setPalette(dark);

  toolkit->set_theme(Theme::clam);
  EXPECT_EQ(QApplication::style()->name(), "fusion");
  EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
  EXPECT_LT(QApplication::palette().color(QPalette::WindowText).lightness(), 60);
}

TEST_F(ToolkitTest, TheStandardThemeLeavesTheDesktopsStyleAlone) {
  for (const char* current : {"Windows", "Fusion"}) {
    SCOPED_TRACE(current);
    QApplication::setStyle(QString::fromLatin1(current));
    const QString before = QApplication::style()->name();
    toolkit->set_theme(Theme::standard);
    EXPECT_EQ(QApplication::style()->name(), before);
  }
}

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

TEST_F(ToolkitTest, RepaintNowPaintsTheNewTextAtOnceAndRunsNothingElse) {
  auto status = std::make_shared<BoundText>("状态：空闲");
  LayoutNode label;
  label.kind = NodeKind::label;
  label.bound = status;
  LayoutNode stack;
  stack.children = {label};
  window->set_fixed_size(300, 100);
  window->build(stack);
  show_window();
  QLabel* shown = label_showing(root_widget(), "状态：空闲");
  ASSERT_NE(shown, nullptr);
  PaintCounter counter;
  shown->installEventFilter(&counter);
  bool posted_call_ran = false;
  toolkit->poster()->post([&] { posted_call_ran = true; });

  status->set("倒计时 3 秒后开始…把窗口切到目标软件");
  window->repaint_now();

  EXPECT_GT(counter.paints, 0);
  EXPECT_EQ(shown->width(), shown->sizeHint().width());  // laid out for the longer text
  EXPECT_FALSE(posted_call_ran);
}

TEST_F(ToolkitTest, ALayoutThatCannotBeShownIsRefusedAndTheOldOneStays) {
  LayoutNode good;
  good.kind = NodeKind::label;
  good.text = "状态：空闲";
  window->build(good);

  LayoutNode bad_colour = good;
  bad_colour.colour = "#55555g";
  LayoutNode bad_cell;
  bad_cell.kind = NodeKind::grid;
  bad_cell.children = {good};
  bad_cell.children[0].grid_row = -1;
  struct Case {
    LayoutNode layout;
    const char* message;
  };
  for (const Case& c : {Case{bad_colour, "界面描述有误：无效的颜色“#55555g”"},
                        Case{bad_cell, "界面描述有误：网格位置不能为负数"}}) {
    SCOPED_TRACE(c.message);
    try {
      window->build(c.layout);
      ADD_FAILURE() << "the layout was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_NE(label_showing(root_widget(), "状态：空闲"), nullptr);
  }
}

}  // namespace
}  // namespace tavori::qt::testing
