// Spin boxes keep what the user types and let only the arrows keep to the range.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

constexpr SpinRange countdown_range{0, 10, 1, 0};
constexpr SpinRange delay_range{0, 10, 0.1, 1};
constexpr SpinRange loop_count_range{1, 99999, 1, 0};

class SpinFieldTest : public ToolkitTest {
 protected:
  QAbstractSpinBox& spin_showing(const std::string& text, const SpinRange& range) {
    bound = std::make_shared<BoundText>(text);
    LayoutNode spin;
    spin.kind = NodeKind::spin_box;
    spin.bound = bound;
    spin.range = range;
    spin.width_chars = 8;
    LayoutNode stack;
    stack.children = {spin};
    window->set_fixed_size(200, 80);
    window->build(stack);
    show_window();
    return *root_widget().findChild<QAbstractSpinBox*>();
  }

  static QLineEdit& field(QAbstractSpinBox& spin) { return *spin.findChild<QLineEdit*>(); }

  std::shared_ptr<BoundText> bound;
};

void click_arrow(QAbstractSpinBox& spin, QStyle::SubControl arrow) {
  QStyleOptionSpinBox option;
  option.initFrom(&spin);
  option.subControls = QStyle::SC_All;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  const QRect area = spin.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &spin);
  QTest::mouseClick(&spin, Qt::LeftButton, {}, area.center());
}

void turn_wheel(QAbstractSpinBox& spin, int notches) {
  const QPointF centre = spin.rect().center();
  QWheelEvent wheel(centre, spin.mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&spin, &wheel);
}

TEST_F(SpinFieldTest, ArrowsStepWithinTheRangeAndWriteTheBoundText) {
  using Press = std::function<void(QAbstractSpinBox&)>;
  const Press up_key = [](QAbstractSpinBox& s) { QTest::keyClick(&s, Qt::Key_Up); };
  const Press down_key = [](QAbstractSpinBox& s) { QTest::keyClick(&s, Qt::Key_Down); };
  const Press page_up = [](QAbstractSpinBox& s) { QTest::keyClick(&s, Qt::Key_PageUp); };
  const Press up_button = [](QAbstractSpinBox& s) { click_arrow(s, QStyle::SC_SpinBoxUp); };
  const Press down_button = [](QAbstractSpinBox& s) { click_arrow(s, QStyle::SC_SpinBoxDown); };
  const Press wheel_up = [](QAbstractSpinBox& s) { turn_wheel(s, 1); };
  const Press wheel_down = [](QAbstractSpinBox& s) { turn_wheel(s, -1); };
  struct Case {
    const char* name;
    const char* start;
    SpinRange range;
    Press press;
    const char* expected;
  };
  const Case cases[] = {
      {"up key", "3", countdown_range, up_key, "4"},
      {"down key", "3", countdown_range, down_key, "2"},
      {"up button", "3", countdown_range, up_button, "4"},
      {"down button", "3", countdown_range, down_button, "2"},
      {"wheel up", "3", countdown_range, wheel_up, "4"},
      {"wheel down", "3", countdown_range, wheel_down, "2"},
      {"page up: ten steps", "1", loop_count_range, page_up, "11"},
      {"tenths up", "0.3", delay_range, up_key, "0.4"},
      {"tenths down", "0.3", delay_range, down_key, "0.2"},
      {"stays at the top", "10", countdown_range, up_key, "10"},
      {"stays at the bottom", "0", countdown_range, down_key, "0"},
      {"from beyond the range back into it", "30", countdown_range, down_key, "10"},
      {"no number starts from the bottom", "abc", loop_count_range, up_key, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAbstractSpinBox& spin = spin_showing(c.start, c.range);
    c.press(spin);
    EXPECT_EQ(field(spin).text().toStdString(), c.expected);
    EXPECT_EQ(bound->get(), c.expected);
  }
}

// stepEnabled() is protected; a pointer to it taken through a subclass is
// still a pointer to QAbstractSpinBox's member, callable on any spin box.
struct StepEnabledAccess : QAbstractSpinBox {
  static constexpr auto member = &StepEnabledAccess::stepEnabled;
};

QAbstractSpinBox::StepEnabled live_arrows(const QAbstractSpinBox& spin) {
  return (spin.*StepEnabledAccess::member)();
}

TEST_F(SpinFieldTest, AnArrowIsOffExactlyWhenItWouldChangeNothing) {
  QAbstractSpinBox& spin = spin_showing("10", countdown_range);
  EXPECT_EQ(live_arrows(spin), QAbstractSpinBox::StepDownEnabled);
  bound->set("0");
  EXPECT_EQ(live_arrows(spin), QAbstractSpinBox::StepUpEnabled);
  bound->set("5");
  EXPECT_EQ(live_arrows(spin), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
}

TEST_F(SpinFieldTest, TypedTextIsKeptAsTypedThroughEnterAndFocusLoss) {
  for (const char* typed : {"30", "abc", "", "-5", "2.9", "1e3", "99999999"}) {
    SCOPED_TRACE(typed);
    QAbstractSpinBox& spin = spin_showing("3", countdown_range);
    field(spin).selectAll();
    if (*typed == '\0') {
      QTest::keyClick(&spin, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(&spin, typed);
    }
    QTest::keyClick(&spin, Qt::Key_Return);
    QFocusEvent focus_out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&spin, &focus_out);
    QApplication::processEvents();
    EXPECT_EQ(field(spin).text().toStdString(), typed);
    EXPECT_EQ(bound->get(), typed);
  }
}

TEST_F(SpinFieldTest, EveryKeystrokeReachesTheBoundText) {
  QAbstractSpinBox& spin = spin_showing("3", countdown_range);
  std::vector<std::string> heard;
  bound->observe([&](const std::string& text) { heard.push_back(text); });
  field(spin).selectAll();
  QTest::keyClicks(&spin, "abc");
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "ab", "abc"}));
}

TEST_F(SpinFieldTest, AChangeOfTheBoundTextFromElsewhereIsShown) {
  QAbstractSpinBox& spin = spin_showing("3", countdown_range);
  bound->set("7");
  EXPECT_EQ(field(spin).text(), "7");
  bound->set("");
  EXPECT_EQ(field(spin).text(), "");
}

TEST_F(SpinFieldTest, AnErrorFromAnObserverOfTheTextGoesToStderr) {
  QAbstractSpinBox& spin = spin_showing("3", countdown_range);
  bound->observe([](const std::string&) { throw std::runtime_error("设置无法保存"); });
  ::testing::internal::CaptureStderr();
  field(spin).selectAll();
  QTest::keyClicks(&spin, "5");
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("设置无法保存"), std::string::npos) << errors;
  EXPECT_EQ(field(spin).text(), "5");
}

}  // namespace
}  // namespace tavori::qt::testing
