// A new status text in the program's window: the status line repaints alone
// while the window's layout stays as it was, a text that needs another size
// gets it without moving anything else, and texts that come faster than the
// screen shows them are drawn once a frame, the latest last.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/tavori_app.h"
#include "platform/shared/frame_time.h"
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
  // Lets the event loop run for `time`, timers included.
  static void run_for(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void forget() {
    layout_requests = 0;
    painted.clear();
    painted_texts.clear();
  }

  int layout_requests = 0;
  std::set<const QWidget*> painted;
  std::map<const QLabel*, std::vector<QString>> painted_texts;  // as each paint found them

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget != nullptr && (widget == &window_ || window_.isAncestorOf(widget))) {
      layout_requests += event->type() == QEvent::LayoutRequest ? 1 : 0;
      if (event->type() == QEvent::Paint) {
        painted.insert(widget);
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
          painted_texts[label].push_back(label->text());
        }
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

  // Sets the status text after a quiet frame and lets Qt do all that follows
  // from it, counting from there.
  void show_status(const std::string& text) {
    WindowEvents::run_for(2 * frame());
    events->settle();
    events->forget();
    tavori::testing::TavoriAppTestAccess(*app).status_var()->set(text);
    events->settle();
  }

  // One frame of the screen the window is on, as the labels count it.
  std::chrono::milliseconds frame() { return frame_time(root_widget().screen()->refreshRate()); }

  std::unique_ptr<TavoriApp> app;
  std::unique_ptr<WindowEvents> events;
};

std::string round_text(int round) {
  return "第 " + std::to_string(round) + "/500 轮…";
}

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

// As a run with no delays posts them: each round's text in a pass of the
// event loop of its own, hundreds within a few frames.
TEST_F(StatusRedrawTest, TextsFasterThanTheScreenAreDrawnOnceAFrameTheLatestLast) {
  show_status(round_text(0));
  QLabel* status = label_showing(root_widget(), QString::fromStdString(round_text(0)));
  ASSERT_NE(status, nullptr);
  WindowEvents::run_for(2 * frame());
  events->forget();

  const auto started = std::chrono::steady_clock::now();
  for (int round = 1; round <= 500; ++round) {
    tavori::testing::TavoriAppTestAccess(*app).status_var()->set(round_text(round));
    QApplication::processEvents();
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
  WindowEvents::run_for(3 * frame());
  events->settle();

  // A frame starts with each text drawn, and one more can end the burst.
  const auto frames = static_cast<std::size_t>(std::ceil(took / frame())) + 1;
  const std::vector<QString>& drawn = events->painted_texts[status];
  std::printf("500 texts in %.1f ms: %zu paints, at most %zu frames\n", took.count(), drawn.size(),
              frames);
  EXPECT_LE(drawn.size(), frames);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().toStdString(), round_text(500)) << "the last text shows";
  EXPECT_EQ(status->text().toStdString(), round_text(500));
}

// The countdown's first text must be on the screen before the program goes
// on, even when another was drawn a moment before.
TEST_F(StatusRedrawTest, RepaintNowDrawsATextHeldForTheFrameAtOnce) {
  show_status(round_text(1));
  QLabel* status = label_showing(root_widget(), QString::fromStdString(round_text(1)));
  ASSERT_NE(status, nullptr);
  tavori::testing::TavoriAppTestAccess(*app).status_var()->set(round_text(2));
  tavori::testing::TavoriAppTestAccess(*app).status_var()->set(round_text(3));
  window->repaint_now();
  const std::vector<QString>& drawn = events->painted_texts[status];
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().toStdString(), round_text(3));
}

}  // namespace
}  // namespace tavori::qt::testing
