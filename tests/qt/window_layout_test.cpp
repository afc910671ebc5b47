// The window a layout description turns into: size, places, widths, texts
// and colours, on a window shaped like the program's.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>
#include <array>

#include "app/settings.h"
#include "app/tavori_app.h"
#include "tests/core/app_access.h"
#include "tests/fakes/fake_key_hook.h"
#include "tests/fakes/fake_mouse.h"
#include "tests/fakes/fake_wait.h"
#include "tests/qt/sample_window.h"
#include "tests/qt/toolkit_fixture.h"

namespace tavori::qt::testing {
namespace {

int zero_width(const QWidget& widget) {
  return widget.fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

QAbstractSpinBox* spin_box_showing(QWidget& parent, const QString& text) {
  for (auto* spin : parent.findChildren<QAbstractSpinBox*>()) {
    if (spin->text() == text) {
      return spin;
    }
  }
  ADD_FAILURE() << "no spin box shows " << text.toStdString();
  return nullptr;
}

// The window comes from the sample description in this folder or from the
// program itself (TavoriApp on fakes for the mouse, the key hook and waits).
enum class WindowSource { sample, program };

void PrintTo(WindowSource source, std::ostream* out) {
  *out << (source == WindowSource::sample ? "the sample layout" : "the program's window");
}

class ProgramShapedWindowTest : public ToolkitTest,
                                public ::testing::WithParamInterface<WindowSource> {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    toolkit->set_theme(Theme::clam);
    if (GetParam() == WindowSource::sample) {
      window->set_title("Tavori  https://tavori.example.org");
      window->set_fixed_size(520, 470);
      window->build(sample_window_layout(bindings));
      delete_target = bindings.delete_target;
      confirm_target = bindings.confirm_target;
      status_text = bindings.status;
    } else {
      app = std::make_unique<TavoriApp>(
          *window, Facilities{*toolkit, std::make_shared<tavori::testing::FakeMouse>(),
                              std::make_shared<tavori::testing::FakeKeyHook>(),
                              std::make_shared<tavori::testing::FakeWait>()});
      const tavori::testing::TavoriAppTestAccess inside(*app);
      delete_target = inside.delete_var();
      confirm_target = inside.confirm_var();
      status_text = inside.status_var();
    }
    show_window();
  }

  void TearDown() override {
    app.reset();
    ToolkitTest::TearDown();
  }

  SampleBindings bindings;
  std::unique_ptr<TavoriApp> app;
  std::shared_ptr<BoundText> delete_target;
  std::shared_ptr<BoundText> confirm_target;
  std::shared_ptr<BoundText> status_text;
};

INSTANTIATE_TEST_SUITE_P(, ProgramShapedWindowTest,
                         ::testing::Values(WindowSource::sample, WindowSource::program),
                         [](const ::testing::TestParamInfo<WindowSource>& source) {
                           return source.param == WindowSource::sample ? "Sample" : "Program";
                         });

TEST_P(ProgramShapedWindowTest, HasItsTitleAndAFixedSizeWithoutMaximise) {
  QWidget& root = root_widget();
  EXPECT_TRUE(root.windowTitle().startsWith("Tavori  https://"))
      << root.windowTitle().toStdString();
  EXPECT_EQ(root.size(), QSize(520, 470));
  EXPECT_EQ(root.minimumSize(), QSize(520, 470));
  EXPECT_EQ(root.maximumSize(), QSize(520, 470));
  EXPECT_FALSE(root.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(root.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_P(ProgramShapedWindowTest, StacksItsFiveItemsTopDownWithMarginsThatAddUp) {
  QWidget& root = root_widget();
  QGroupBox* targets = group_box_titled(root, "坐标记录");
  QGroupBox* settings = group_box_titled(root, "执行设置");
  QGroupBox* actions = group_box_titled(root, "操作");
  QLabel* status = label_showing(root, "状态：空闲");
  QLabel* hint = label_showing(root, sample_hint);
  ASSERT_TRUE(targets && settings && actions && status && hint);

  const QRect t = geometry_in(*targets, root);
  const QRect s = geometry_in(*settings, root);
  const QRect a = geometry_in(*actions, root);
  const QRect st = geometry_in(*status, root);
  const QRect h = geometry_in(*hint, root);
  // Group boxes: 10 px at the sides, 8 above and below each, so 16 between two.
  EXPECT_EQ(t, QRect(10, 8, 500, targets->sizeHint().height()));
  EXPECT_EQ(s, QRect(10, t.bottom() + 1 + 16, 500, settings->sizeHint().height()));
  EXPECT_EQ(a, QRect(10, s.bottom() + 1 + 16, 500, actions->sizeHint().height()));
  // The status line: 2 px below the group's 8, anchored left at its own width.
  EXPECT_EQ(st.topLeft(), QPoint(12, a.bottom() + 1 + 8 + 2));
  EXPECT_EQ(st.width(), status->sizeHint().width());
  // The hint: stretched to the window's width less 12 px on either side.
  EXPECT_EQ(h.topLeft(), QPoint(12, st.bottom() + 1 + 0 + 6));
  EXPECT_EQ(h.width(), 520 - 24);
}

TEST_P(ProgramShapedWindowTest, TargetRowsRunLeftToRightWithTheirGaps) {
  QWidget& root = root_widget();
  confirm_target->set("812, 455");  // tells the two value labels apart
  QGroupBox* targets = group_box_titled(root, "坐标记录");
  ASSERT_NE(targets, nullptr);
  const int content_left = targets->contentsRect().left();

  struct Row {
    const char* caption;
    const char* value;
    const char* button;
  };
  int row_top = targets->contentsRect().top() + 6;
  for (const Row& row : {Row{"删除按钮坐标：", "未记录", "记录(F6)"},
                         Row{"确认按钮坐标：", "812, 455", "记录(F7)"}}) {
    SCOPED_TRACE(row.caption);
    QLabel* caption = label_showing(*targets, row.caption);
    QLabel* value = label_showing(*targets, row.value);
    QPushButton* button = button_captioned(*targets, row.button);
    ASSERT_TRUE(caption && value && button);
    const QRect c = geometry_in(*caption, *targets);
    const QRect v = geometry_in(*value, *targets);
    const QRect b = geometry_in(*button, *targets);
    EXPECT_EQ(c.left(), content_left + 10);
    EXPECT_EQ(v.left(), c.right() + 1 + 4);
    EXPECT_EQ(v.width(), 20 * zero_width(*value));
    EXPECT_EQ(b.left(), v.right() + 1 + 8);
    // Centred on one line; each row has 6 px above and below its tallest item.
    EXPECT_LE(std::abs(c.center().y() - b.center().y()), 1);
    EXPECT_LE(std::abs(v.center().y() - b.center().y()), 1);
    EXPECT_EQ(std::min({c.top(), v.top(), b.top()}), row_top);
    row_top = std::max({c.bottom(), v.bottom(), b.bottom()}) + 1 + 6 + 6;
  }
}

TEST_P(ProgramShapedWindowTest, SettingsGridPlacesEachCellByItsGridPosition) {
  QWidget& root = root_widget();
  QGroupBox* settings = group_box_titled(root, "执行设置");
  ASSERT_NE(settings, nullptr);
  const char* captions[] = {"循环次数：", "点击前延时(秒)：", "每轮间隔(秒)：", "随机抖动(像素)：",
                            "启动倒计时(秒)："};
  const char* defaults[] = {"1", "0.3", "0.8", "0", "3"};

  int previous_top = -1;
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(captions[r]);
    QLabel* caption = label_showing(*settings, captions[r]);
    QAbstractSpinBox* spin = spin_box_showing(*settings, defaults[r]);
    ASSERT_TRUE(caption && spin);
    const QRect c = geometry_in(*caption, *settings);
    const QRect s = geometry_in(*spin, *settings);
    // Column 0 is the 16-character caption, column 1 starts right after it.
    EXPECT_EQ(c.left(), settings->contentsRect().left() + 10);
    EXPECT_EQ(c.width(), 16 * zero_width(*caption));
    EXPECT_TRUE(caption->alignment().testFlag(Qt::AlignLeft));
    EXPECT_EQ(s.left(), c.right() + 1);
    EXPECT_LE(std::abs(c.center().y() - s.center().y()), 1);
    // Rows in grid order, each 4 px above and below its tallest cell.
    const int row_top = std::min(c.top(), s.top()) - 4;
    const int row_height = std::max(c.height(), s.height()) + 8;
    if (previous_top >= 0) {
      EXPECT_EQ(row_top, previous_top + row_height);
    } else {
      EXPECT_EQ(row_top, settings->contentsRect().top() + 6);
    }
    previous_top = row_top;
  }
}

TEST_P(ProgramShapedWindowTest, SpinBoxFieldsHoldEightCharacters) {
  QAbstractSpinBox* spin = spin_box_showing(root_widget(), "0.3");
  ASSERT_NE(spin, nullptr);
  const QLineEdit* field = spin->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  const int eight = spin->fontMetrics().horizontalAdvance(QStringLiteral("00000000"));
  const int text_room = field->width() - 2 * 2;  // QLineEdit's own margins
  EXPECT_GE(text_room, eight);
  EXPECT_LT(text_room, eight + zero_width(*spin));
}

TEST_P(ProgramShapedWindowTest, StatusAndHintHaveTheirOwnTextColours) {
  QWidget& root = root_widget();
  QLabel* status = label_showing(root, "状态：空闲");
  QLabel* hint = label_showing(root, sample_hint);
  QLabel* caption = label_showing(root, "循环次数：");
  ASSERT_TRUE(status && hint && caption);
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0x55, 0x55, 0x55));
  EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(0x66, 0x66, 0x66));
  EXPECT_EQ(caption->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));
}

TEST_P(ProgramShapedWindowTest, BoundLabelsFollowTheirTexts) {
  QWidget& root = root_widget();
  delete_target->set("-3, 1080");
  EXPECT_NE(label_showing(root, "-3, 1080"), nullptr);

  status_text->set("运行中…(F9 停止 / 鼠标移角落急停)");
  QLabel* status = label_showing(root, "运行中…(F9 停止 / 鼠标移角落急停)");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->width(), status->sizeHint().width());  // grew with its text
}

TEST_P(ProgramShapedWindowTest, EveryTextHasItsGlyphsInTheWidgetsOwnFont) {
  QWidget& root = root_widget();
  auto expect_glyphs = [](const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    for (char32_t c : text.toUcs4()) {
      if (c != U'\n' && c != U' ') {
        EXPECT_TRUE(metrics.inFontUcs4(c))
            << "U+" << std::hex << static_cast<unsigned>(c) << " of " << text.toStdString()
            << " is missing from " << font.family().toStdString();
      }
    }
  };
  for (QLabel* label : root.findChildren<QLabel*>()) {
    expect_glyphs(label->text(), label->font());
  }
  for (QPushButton* button : root.findChildren<QPushButton*>()) {
    expect_glyphs(button->text(), button->font());
  }
  for (QGroupBox* box : root.findChildren<QGroupBox*>()) {
    expect_glyphs(box->title(), box->font());
  }
}

TEST_P(ProgramShapedWindowTest, EverythingFitsUncutWithACompactChineseFont) {
  if (!QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
    GTEST_SKIP() << "fonts-wqy-microhei is not installed; taller fonts cut off the hint";
  }
  QWidget& root = root_widget();
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QPushButton*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QGroupBox*>(widget)) {
      EXPECT_GE(widget->height(), widget->sizeHint().height()) << widget->metaObject()->className();
    }
  }
  QLabel* hint = label_showing(root, sample_hint);
  ASSERT_NE(hint, nullptr);
  EXPECT_LE(geometry_in(*hint, root).bottom() + 1 + 6, 470);
}

// A stack on its own: leftover height stays below; a window asked for less
// height than the stack needs first tightens the spacing, then grows, and
// never cuts off the last item.
TEST_F(ToolkitTest, AStackKeepsNaturalHeightsAndIsNeverCutOff) {
  LayoutNode stack;
  for (const char* text : {"第一行", "第二行\n第二行", "第三行\n第三行\n第三行"}) {
    LayoutNode label;
    label.kind = NodeKind::label;
    label.text = text;
    label.margins = Margins::symmetric(5, 3);
    stack.children.push_back(label);
  }
  stack.children[1].stretch = true;
  window->build(stack);
  QWidget& root = root_widget();
  const auto heights = [&root] {
    std::array<int, 3> found{};
    int i = 0;
    for (const char* text : {"第一行", "第二行\n第二行", "第三行\n第三行\n第三行"}) {
      QLabel* label = label_showing(root, text);
      found[i++] = label ? label->sizeHint().height() : 0;
    }
    return found;
  };
  const auto [h1, h2, h3] = heights();
  const int text = h1 + h2 + h3;
  const int full = text + 6 * 3;  // 3 px above and below each

  struct Case {
    const char* what;
    int asked_height;
    int window_height;
    int margin;  // above and below each label
  };
  for (const Case& sized : {Case{"room to spare", full + 40, full + 40, 3},
                            Case{"a little short", full - 4, full - 4, 2},
                            Case{"far too short", full / 2, text + 6 * 1, 1}}) {
    SCOPED_TRACE(sized.what);
    window->set_fixed_size(300, sized.asked_height);
    show_window();
    EXPECT_EQ(root.height(), sized.window_height);
    QLabel* first = label_showing(root, "第一行");
    QLabel* second = label_showing(root, "第二行\n第二行");
    QLabel* third = label_showing(root, "第三行\n第三行\n第三行");
    ASSERT_TRUE(first && second && third);
    const int m = sized.margin;
    EXPECT_EQ(geometry_in(*first, root), QRect(5, m, first->sizeHint().width(), h1));
    EXPECT_EQ(geometry_in(*second, root), QRect(5, m + h1 + 2 * m, 300 - 10, h2));
    EXPECT_EQ(geometry_in(*third, root),
              QRect(5, m + h1 + 2 * m + h2 + 2 * m, third->sizeHint().width(), h3));
    EXPECT_LE(geometry_in(*third, root).bottom() + 1, root.height());
  }
}

}  // namespace
}  // namespace tavori::qt::testing
