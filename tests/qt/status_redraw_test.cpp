// A new status text in the program's window: the status line repaints alone
// while the window's layout stays as it was, and a text that needs another
// size gets it without moving anything else.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <map>
#include <set>

#include "app/tavori_app.h"
#include "tests/core/app_access.h"
#include "tests/fakes/fake_key_hook.h"
#include "tests/fakes/fake_mouse.h"
#include "tests/fakes/fake_wait.h"
#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

// Counts, for every widget of one window, the layout requests and repaints
// Qt delivers to it.
class WindowEvents final : public QObject {
 public:
  explicit WindowEvents(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
  ~WindowEvents() override { qApp->removeEventFilter(this); }

  // Lets Qt deliver what it has posted, including what that posts in turn
  // (a layout pass can ask for another one level up), until two passes in a
  // row bring no layout request.
  void settle() {
    for (int quiet_passes = 0; quiet_passes < 2;) {
      const int before = layout_requests;
      QApplication::processEvents();
      quiet_passes = layout_requests == before ? quiet_passes + 1 : 0;
    }
  }
  void forget() {
    layout_requests = 0;
    painted.clear();
  }

  int layout_requests = 0;
  std::set<const QWidget*> painted;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget != nullptr && (widget == &window_ || window_.isAncestorOf(widget))) {
      layout_requests += event->type() == QEvent::LayoutRequest ? 1 : 0;
      if (event->type() == QEvent::Paint) {
        painted.insert(widget);
      }
    }
    return false;
  }

 private:
  QWidget& window_;
};

class StatusRedrawTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    toolkit->set_theme(Theme::clam);
    app = std::make_unique<TavoriApp>(
        *window, Facilities{*toolkit, std::make_shared<tavori::testing::FakeMouse>(),
                            std::make_shared<tavori::testing::FakeKeyHook>(),
                            std::make_shared<tavori::testing::FakeWait>()});
    show_window();
    events = std::make_unique<WindowEvents>(root_widget());
  }
  void TearDown() override {
    events.reset();
    app.reset();
    ToolkitTest::TearDown();
  }

  // Sets the status text and lets Qt do all that follows from it, counting
  // from there.
  void show_status(const std::string& text) {
    events->settle();
    events->forget();
    tavori::testing::TavoriAppTestAccess(*app).status_var()->set(text);
    events->settle();
  }

  std::unique_ptr<TavoriApp> app;
  std::unique_ptr<WindowEvents> events;
};

TEST_F(StatusRedrawTest, ARoundNumberRepaintsTheStatusLineAloneWithoutALayoutPass) {
  QWidget& root = root_widget();
  show_status("第 12/1000 轮…");
  QLabel* status = label_showing(root, "第 12/1000 轮…");
  ASSERT_NE(status, nullptr);
  const QRect before = status->geometry();

  // The same characters in another order: the same width in any font.
  show_status("第 21/1000 轮…");
  EXPECT_EQ(status->text(), "第 21/1000 轮…");
  EXPECT_EQ(events->layout_requests, 0);
  EXPECT_EQ(status->geometry(), before);
  EXPECT_TRUE(events->painted.count(status)) << "the new text was not drawn";
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    EXPECT_TRUE(label == status || !events->painted.count(label))
        << "repainted too: " << label->text().toStdString();
  }
}

TEST_F(StatusRedrawTest, ATextThatNeedsOtherRoomGetsItAndNothingElseMoves) {
  QWidget& root = root_widget();
  show_status("第 1/9 轮…");
  QLabel* status = label_showing(root, "第 1/9 轮…");
  ASSERT_NE(status, nullptr);
  const QPoint place = status->pos();
  std::map<const QWidget*, QRect> others;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    if (widget != status) {
      others[widget] = geometry_in(*widget, root);
    }
  }
  // Each wider or narrower than the one before.
  for (const char* text :
       {"第 1000/100000 轮…", "错误：当前鼠标按键映射中没有主按键，无法点击。", "状态：空闲"}) {
    SCOPED_TRACE(text);
    show_status(text);
    EXPECT_EQ(status->pos(), place);
    EXPECT_EQ(status->size(), status->sizeHint());
    for (const auto& [widget, geometry] : others) {
      EXPECT_EQ(geometry_in(*widget, root), geometry) << widget->metaObject()->className();
    }
  }
}

}  // namespace
}  // namespace tavori::qt::testing
