// The window's content as Windows sees it: classes, texts, fonts, sizes and
// colours read back with the Win32 API, and the controls driven as a user would.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/shared/frame_time.h"
#include "platform/vocabulary/layout.h"
#include "platform/win32/utf16.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/test_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

LayoutNode node(NodeKind kind, std::string text = {}) {
  LayoutNode made;
  made.kind = kind;
  made.text = std::move(text);
  return made;
}

// A window shaped like the program's own: a group box with a row, a group box
// with a grid holding a spin box, a coloured status line and a plain hint.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LayoutNode value = node(NodeKind::label);
    value.bound = target;
    value.width_chars = 20;
    value.margins = {4, 0, 8, 0};
    LayoutNode record = node(NodeKind::button, "记录(F6)");
    record.action = [this] { ++record_clicks; };
    LayoutNode row = node(NodeKind::row);
    row.stretch = true;
    row.margins = Margins::symmetric(10, 6);
    row.children = {node(NodeKind::label, "删除按钮坐标："), value, record};
    LayoutNode targets = node(NodeKind::group_box, "坐标记录");
    targets.stretch = true;
    targets.margins = Margins::symmetric(10, 8);
    targets.children = {row};

    LayoutNode caption = node(NodeKind::label, "点击前延时(秒)：");
    caption.width_chars = 16;
    caption.margins = {0, 4, 0, 4};
    LayoutNode spin = node(NodeKind::spin_box);
    spin.bound = step_delay;
    spin.width_chars = 8;
    spin.range = {0.0, 10.0, 0.1, 1};
    spin.grid_column = 1;
    spin.margins = {0, 4, 0, 4};
    LayoutNode grid = node(NodeKind::grid);
    grid.stretch = true;
    grid.margins = Margins::symmetric(10, 6);
    grid.children = {caption, spin};
    LayoutNode settings = node(NodeKind::group_box, "执行设置");
    settings.stretch = true;
    settings.margins = Margins::symmetric(10, 8);
    settings.children = {grid};

    LayoutNode status_line = node(NodeKind::label);
    status_line.bound = status;
    status_line.colour = "#555555";
    status_line.margins = {12, 2, 12, 0};
    LayoutNode hint = node(NodeKind::label, "提示：\n• F8 开始，F9 停止。");
    hint.colour = "#666666";
    hint.themed = false;
    hint.stretch = true;
    hint.margins = Margins::symmetric(12, 6);

    LayoutNode root = node(NodeKind::stack);
    root.children = {targets, settings, status_line, hint};

    test.toolkit->set_theme(Theme::clam);
    test.window->set_fixed_size(520, 470);
    test.window->build(root);
    test.show();
    controls = children_of(test.handle());
    ASSERT_EQ(controls.size(), 10u);
  }

  HWND group_targets() const { return controls[0]; }
  HWND value_label() const { return controls[2]; }
  HWND record_button() const { return controls[3]; }
  HWND spin_edit() const { return controls[6]; }
  HWND spin_arrows() const { return controls[7]; }
  HWND status_label() const { return controls[8]; }
  HWND hint_label() const { return controls[9]; }

  int scaled(int pixels) const { return MulDiv(pixels, GetDpiForWindow(test.handle()), 96); }

  int zero_width_in(HWND control) const {
    const HDC dc = GetDC(control);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE zero{};
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return zero.cx;
  }

  int text_width_in(HWND control) const {
    const HDC dc = GetDC(control);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const std::wstring text = text_of(control);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size.cx;
  }

  void click_at(POINT point) const {
    SetCursorPos(point.x, point.y);
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
  }

  // Clicks the upper or lower arrow and waits until the text is `expected`.
  bool click_arrow(bool up, const std::string& expected) {
    RECT arrows{};
    GetWindowRect(spin_arrows(), &arrows);
    const int quarter = (arrows.bottom - arrows.top) / 4;
    const bool unchanged = step_delay->get() == expected;
    click_at(
        {(arrows.left + arrows.right) / 2, up ? arrows.top + quarter : arrows.bottom - quarter});
    if (unchanged) {
      pump_for(300ms);  // time enough for a wrong step to show
      return true;
    }
    return pump_until([&] { return step_delay->get() == expected; }, 3s);
  }

  std::shared_ptr<BoundText> target = std::make_shared<BoundText>("未记录");
  std::shared_ptr<BoundText> step_delay = std::make_shared<BoundText>("0.3");
  std::shared_ptr<BoundText> status = std::make_shared<BoundText>("状态：空闲");
  int record_clicks = 0;
  testing::TestWindow test;
  std::vector<HWND> controls;
};

TEST_F(ControlsTest, EveryNodeBecomesItsNativeControlInLayoutOrder) {
  const struct {
    const wchar_t* class_name;
    const wchar_t* text;
  } expected[] = {
      {L"Button", L"坐标记录"},   {L"Static", L"删除按钮坐标："},
      {L"Static", L"未记录"},     {L"Button", L"记录(F6)"},
      {L"Button", L"执行设置"},   {L"Static", L"点击前延时(秒)："},
      {L"Edit", L"0.3"},          {L"msctls_updown32", L""},
      {L"Static", L"状态：空闲"}, {L"Static", L"提示：\n• F8 开始，F9 停止。"},
  };
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "control " << i);
    EXPECT_EQ(class_of(controls[i]), expected[i].class_name);
    EXPECT_EQ(text_of(controls[i]), expected[i].text);
  }
  EXPECT_EQ(GetWindowLongW(controls[0], GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  EXPECT_EQ(GetWindowLongW(controls[4], GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  EXPECT_EQ(GetWindowLongW(record_button(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(ControlsTest, ControlsUseTheSystemMessageFont) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  for (const HWND control : {group_targets(), value_label(), record_button(), spin_edit()}) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName) << text_of(control);
    EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight) << "at 96 DPI the system's size";
  }
}

TEST_F(ControlsTest, StretchedItemsFillTheWidthMinusTheirMargins) {
  RECT client{};
  GetClientRect(test.handle(), &client);
  const RECT group = rect_in_parent(group_targets());
  EXPECT_EQ(group.left, scaled(10));
  EXPECT_EQ(group.top, scaled(8));
  EXPECT_EQ(group.right, client.right - scaled(10));
  const RECT hint = rect_in_parent(hint_label());
  EXPECT_EQ(hint.left, scaled(12));
  EXPECT_EQ(hint.right, client.right - scaled(12));
}

TEST_F(ControlsTest, WidthsInCharactersCountTheWidthOfZero) {
  const RECT value = rect_in_parent(value_label());
  EXPECT_EQ(value.right - value.left, 20 * zero_width_in(value_label()));
  const RECT caption = rect_in_parent(controls[5]);
  EXPECT_EQ(caption.right - caption.left, 16 * zero_width_in(controls[5]));
  RECT edit_text{};
  SendMessageW(spin_edit(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&edit_text));
  EXPECT_GE(edit_text.right - edit_text.left, 8 * zero_width_in(spin_edit()))
      << "room for eight characters beside the arrows";
}

TEST_F(ControlsTest, ItemsOfARowFollowEachOtherWithTheirGaps) {
  const RECT caption = rect_in_parent(controls[1]);
  const RECT value = rect_in_parent(value_label());
  const RECT button = rect_in_parent(record_button());
  EXPECT_EQ(value.left, caption.right + scaled(4));
  EXPECT_EQ(button.left, value.right + scaled(8));
  EXPECT_GT(caption.left, rect_in_parent(group_targets()).left);
  EXPECT_LT(button.bottom, rect_in_parent(group_targets()).bottom) << "inside its group box";
}

TEST_F(ControlsTest, SpinArrowsSitAtTheRightOfTheirFieldWithoutIntegerBuddy) {
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin_arrows(), UDM_GETBUDDY, 0, 0)), spin_edit());
  EXPECT_EQ(GetWindowLongW(spin_arrows(), GWL_STYLE) & UDS_SETBUDDYINT, 0)
      << "the field keeps what is typed";
  const RECT edit = rect_in_parent(spin_edit());
  const RECT arrows = rect_in_parent(spin_arrows());
  EXPECT_GE(arrows.left, edit.right - 2);
  EXPECT_EQ(arrows.top, edit.top);
}

TEST_F(ControlsTest, LabelsShowTheirBoundTextAsItChanges) {
  pump_for(100ms);  // a quiet frame: the next text is drawn at once
  target->set("812, 455");
  EXPECT_EQ(text_of(value_label()), L"812, 455");
  // Within the frame of the one before: drawn when it ends.
  target->set("-3, 7");
  EXPECT_TRUE(pump_until([&] { return text_of(value_label()) == L"-3, 7"; }, 1s));
}

// Records each text a control is given. A static control draws a new text
// as it gets it (Wine's at once, outside WM_PAINT), so each is a drawing.
class TextLog {
 public:
  explicit TextLog(HWND control) : control_(control) {
    SetWindowSubclass(control_, &TextLog::procedure, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~TextLog() { RemoveWindowSubclass(control_, &TextLog::procedure, 1); }

  std::vector<std::wstring> texts;

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR self) {
    if (message == WM_SETTEXT && lparam != 0) {
      reinterpret_cast<TextLog*>(self)->texts.emplace_back(
          reinterpret_cast<const wchar_t*>(lparam));
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }

  HWND control_;
};

std::wstring round_text(int round) {
  return L"第 " + std::to_wstring(round) + L"/300 轮…";
}

// As a run with no delays posts them: each round's text with the messages
// handled in between, hundreds within a few frames.
TEST_F(ControlsTest, AStatusLineSetFasterThanTheScreenIsDrawnOnceAFrameTheLatestLast) {
  pump_for(100ms);
  TextLog log(status_label());
  const auto started = std::chrono::steady_clock::now();
  for (int round = 1; round <= 300; ++round) {
    status->set(to_utf8(round_text(round)));
    pump_for(0ms);
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
  pump_for(200ms);

  const HDC dc = GetDC(test.handle());
  const std::chrono::milliseconds frame = frame_time(GetDeviceCaps(dc, VREFRESH));
  ReleaseDC(test.handle(), dc);
  // A frame starts with each text drawn, and one more can end the burst.
  const auto frames = static_cast<std::size_t>(std::ceil(took / frame)) + 1;
  std::printf("300 texts in %.1f ms: %zu drawn, at most %zu frames\n", took.count(),
              log.texts.size(), frames);
  EXPECT_LE(log.texts.size(), frames);
  ASSERT_FALSE(log.texts.empty());
  EXPECT_EQ(log.texts.back(), round_text(300)) << "the last text shows";
  EXPECT_EQ(text_of(status_label()), round_text(300));
}

TEST_F(ControlsTest, RepaintNowDrawsATextHeldForTheFrameAtOnce) {
  pump_for(100ms);
  status->set(to_utf8(round_text(1)));
  status->set(to_utf8(round_text(2)));  // within the frame of the first: held
  test.window->repaint_now();
  EXPECT_EQ(text_of(status_label()), round_text(2));
}

TEST_F(ControlsTest, AStatusLineAsWideAsItsTextGrowsWithIt) {
  const RECT before = rect_in_parent(status_label());
  EXPECT_EQ(before.left, scaled(12));
  EXPECT_EQ(before.right - before.left, text_width_in(status_label()));

  status->set("运行中…(F9 停止 / 鼠标移角落急停)");

  const RECT after = rect_in_parent(status_label());
  EXPECT_EQ(after.left, scaled(12)) << "anchored left";
  EXPECT_EQ(after.right - after.left, text_width_in(status_label()));
  EXPECT_GT(after.right, before.right);
}

TEST_F(ControlsTest, TextTypedIntoASpinBoxIsKeptAsTyped) {
  SendMessageW(spin_edit(), EM_SETSEL, 0, -1);
  for (const wchar_t typed : std::wstring(L"30x")) {
    SendMessageW(spin_edit(), WM_CHAR, typed, 0);
  }
  EXPECT_EQ(text_of(spin_edit()), L"30x");
  EXPECT_EQ(step_delay->get(), "30x") << "beyond the range and no number: still as typed";

  SetWindowTextW(spin_edit(), L"-1");
  EXPECT_EQ(step_delay->get(), "-1");
}

TEST_F(ControlsTest, ASpinBoxShowsChangesOfItsBoundText) {
  step_delay->set("2.5");
  EXPECT_EQ(text_of(spin_edit()), L"2.5");
}

TEST_F(ControlsTest, ClickingTheArrowsStepsTheTextWithinTheRange) {
  const struct {
    const char* start;
    bool up;
    const char* stepped;
  } cases[] = {
      {"0.3", true, "0.4"},  {"0.3", false, "0.2"}, {"9.95", true, "10.0"},
      {"0.0", false, "0.0"}, {"abc", true, "0.0"},  {"30", true, "10.0"},
  };
  for (const auto& step : cases) {
    SCOPED_TRACE(::testing::Message() << step.start << (step.up ? " up" : " down"));
    step_delay->set(step.start);
    EXPECT_TRUE(click_arrow(step.up, step.stepped));
    EXPECT_EQ(step_delay->get(), step.stepped);
    EXPECT_EQ(to_utf8(text_of(spin_edit())), step.stepped);
  }
}

TEST_F(ControlsTest, AHeldArrowStepsAsManyTimesAsItAsks) {
  // What the arrows send once they accelerate: several steps in one change.
  NMUPDOWN change{};
  change.hdr.hwndFrom = spin_arrows();
  change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(spin_arrows()));
  change.hdr.code = UDN_DELTAPOS;
  change.iDelta = 5;
  const LRESULT refused =
      SendMessageW(test.handle(), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(step_delay->get(), "0.8");
  EXPECT_NE(refused, 0) << "the arrows' own position stays; the text holds the value";
}

TEST_F(ControlsTest, ButtonsRunTheirAction) {
  SendMessageW(record_button(), BM_CLICK, 0, 0);
  EXPECT_EQ(record_clicks, 1);
  click_at(centre_of(record_button()));
  EXPECT_TRUE(pump_until([&] { return record_clicks == 2; }, 3s)) << "a real click";
}

TEST_F(ControlsTest, LabelsWithAColourDrawTheirTextInIt) {
  const HDC dc = CreateCompatibleDC(nullptr);
  auto text_colour_for = [&](HWND label) {
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageW(test.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    return GetTextColor(dc);
  };
  EXPECT_EQ(text_colour_for(status_label()), RGB(0x55, 0x55, 0x55));
  EXPECT_EQ(text_colour_for(hint_label()), RGB(0x66, 0x66, 0x66));
  EXPECT_NE(text_colour_for(value_label()), RGB(0x55, 0x55, 0x55));
  DeleteDC(dc);
}

}  // namespace
}  // namespace tavori::win32::testing
