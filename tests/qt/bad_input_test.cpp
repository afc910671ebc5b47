// Bad text typed into the real spin boxes: each reaches the program as typed
// and ends in its clear message at the moment it is read, with no wrong click.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <climits>
#include <cstdlib>

#include "app/tavori_app.h"
#include "tests/core/app_access.h"
#include "tests/fakes/fake_key_hook.h"
#include "tests/fakes/fake_mouse.h"
#include "tests/fakes/fake_wait.h"
#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

struct BadInput {
  const char* caption;  // the field's caption in the window
  const char* typed;
  std::string status;  // what the run ends with
  size_t clicks;
};

void PrintTo(const BadInput& input, std::ostream* out) {
  *out << input.caption << " \"" << input.typed << "\"";
}

class BadInputTest : public ToolkitTest, public ::testing::WithParamInterface<BadInput> {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    mouse = std::make_shared<tavori::testing::FakeMouse>();
    app = std::make_unique<TavoriApp>(
        *window, Facilities{*toolkit, mouse, std::make_shared<tavori::testing::FakeKeyHook>(),
                            std::make_shared<tavori::testing::FakeWait>()});
    show_window();
    mouse->set_position({40, 50});
    button_captioned(root_widget(), "记录(F6)")->click();
    mouse->set_position({60, 70});
    button_captioned(root_widget(), "记录(F7)")->click();
    type_into("启动倒计时(秒)：", "0");
  }

  void TearDown() override {
    app.reset();
    ToolkitTest::TearDown();
  }

  // The spin box in the caption's grid row.
  QAbstractSpinBox& field_beside(const char* caption) {
    QLabel* label = label_showing(root_widget(), caption);
    const int row_middle = geometry_in(*label, root_widget()).center().y();
    QAbstractSpinBox* nearest = nullptr;
    int nearest_distance = INT_MAX;
    for (auto* spin : root_widget().findChildren<QAbstractSpinBox*>()) {
      const int distance = std::abs(geometry_in(*spin, root_widget()).center().y() - row_middle);
      if (distance < nearest_distance) {
        nearest = spin;
        nearest_distance = distance;
      }
    }
    return *nearest;
  }

  void type_into(const char* caption, const char* text) {
    QAbstractSpinBox& spin = field_beside(caption);
    spin.findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(&spin, Qt::Key_Backspace);
    const QString typed = QString::fromUtf8(text);
    bool ascii = true;
    for (QChar c : typed) {
      ascii = ascii && c.unicode() < 0x80;
    }
    if (ascii) {
      QTest::keyClicks(&spin, typed);
    } else {
      // Full-width text arrives from an input method, committed whole.
      QInputMethodEvent commit;
      commit.setCommitString(typed);
      QApplication::sendEvent(spin.findChild<QLineEdit*>(), &commit);
    }
    ASSERT_EQ(spin.text().toStdString(), text);
  }

  // Runs the event loop until the run is over (the worker posts its end).
  bool run_to_idle() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (inside().phase() == RunPhase::idle) {
        return true;
      }
    }
    return false;
  }

  tavori::testing::TavoriAppTestAccess inside() const {
    return tavori::testing::TavoriAppTestAccess(*app);
  }

  std::shared_ptr<tavori::testing::FakeMouse> mouse;
  std::unique_ptr<TavoriApp> app;
};

TEST_P(BadInputTest, EndsTheRunWithItsMessageAndNoWrongClick) {
  const BadInput& input = GetParam();
  type_into(input.caption, input.typed);
  button_captioned(root_widget(), "开始(F8)")->click();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(inside().status_var()->get(), input.status);
  const auto clicks = mouse->clicks();
  EXPECT_EQ(clicks.size(), input.clicks);
  for (size_t i = 0; i < clicks.size(); ++i) {
    EXPECT_EQ(clicks[i], (i % 2 == 0 ? ScreenPos{40, 50} : ScreenPos{60, 70}));
  }
}

const std::string idle = "状态：空闲";

INSTANTIATE_TEST_SUITE_P(
    Texts, BadInputTest,
    ::testing::Values(
        BadInput{"循环次数：", "", "错误：循环次数为空，请填写数字。", 0},
        BadInput{"循环次数：", "   ", "错误：循环次数为空，请填写数字。", 0},
        BadInput{"循环次数：", "abc", "错误：循环次数「abc」不是有效的数字。", 0},
        BadInput{"循环次数：", "12345678901234567890",
                 "错误：循环次数「12345678901234567890」超出可用范围。", 0},
        BadInput{"点击前延时(秒)：", "１２", "错误：点击前延时(秒)「１２」不是有效的数字。", 0},
        BadInput{"点击前延时(秒)：", "nan", "错误：点击前延时(秒)「nan」不是有效的数字。", 0},
        BadInput{"点击前延时(秒)：", "-0", idle, 2},
        BadInput{"随机抖动(像素)：", "1e999", "错误：随机抖动(像素)「1e999」超出可用范围。", 0},
        BadInput{"随机抖动(像素)：", "-0", idle, 2}));

// Read before the countdown, not first after the round before the pause: by
// then that round's clicks would have deleted an item.
TEST_F(BadInputTest, AnIntervalTypedBadStopsTheStartBeforeAnyClick) {
  type_into("循环次数：", "3");
  type_into("每轮间隔(秒)：", "x");
  button_captioned(root_widget(), "开始(F8)")->click();
  ASSERT_TRUE(run_to_idle());
  EXPECT_EQ(inside().status_var()->get(), "错误：每轮间隔(秒)「x」不是有效的数字。");
  EXPECT_TRUE(mouse->actions().empty());
}

TEST_F(BadInputTest, ACountdownTypedBadStartsNothingAndSaysWhy) {
  type_into("启动倒计时(秒)：", "inf");
  ::testing::internal::CaptureStderr();
  button_captioned(root_widget(), "开始(F8)")->click();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("启动倒计时(秒)「inf」不是有效的数字。"), std::string::npos) << report;
  const QLabel* status_line =
      label_showing(root_widget(), "错误：启动倒计时(秒)「inf」不是有效的数字。");
  ASSERT_NE(status_line, nullptr) << "the status line shows why";
  EXPECT_TRUE(status_line->isVisible());
  EXPECT_EQ(inside().phase(), RunPhase::idle);
  EXPECT_TRUE(mouse->actions().empty());
}

}  // namespace
}  // namespace tavori::qt::testing
