#include "tests/core/app_fixture.h"

namespace tavori::testing {
namespace {

using WindowTest = AppTest;

TEST_F(WindowTest, FreshStartShowsDefaultsAndNothingRecorded) {
  EXPECT_EQ(window.title, std::string("Tavori  ") + TAVORI_PUBLISHER_URL);
  EXPECT_EQ(window.width, 520);
  EXPECT_EQ(window.height, 470);
  EXPECT_FALSE(window.resizable);
  EXPECT_EQ(inside().delete_var()->get(), "未记录");
  EXPECT_EQ(inside().confirm_var()->get(), "未记录");
  EXPECT_EQ(status(), "状态：空闲");
  EXPECT_FALSE(inside().pos_delete());
  EXPECT_FALSE(inside().pos_confirm());
  EXPECT_FALSE(inside().running());
  EXPECT_FALSE(inside().worker_held());
  EXPECT_TRUE(is_idle());
  EXPECT_TRUE(hook->started());
  EXPECT_EQ(inside().hotkey_listener(), hook);
}

// The backend's word on what it can reach (X11 only, waiting for the
// desktop's consent, access taken away) is what the user reads next.
TEST_F(WindowTest, DesktopNotesShowOnTheStatusLine) {
  ASSERT_TRUE(toolkit.desktop_note) << "the program listens for the backend's notes";
  toolkit.desktop_note("正在等待桌面授权…");
  EXPECT_EQ(status(), "正在等待桌面授权…");
}

TEST_F(WindowTest, StackHoldsTheFiveItemsWithTheirPlacement) {
  const LayoutNode& stack = window.content;
  ASSERT_EQ(stack.kind, NodeKind::stack);
  ASSERT_EQ(stack.children.size(), 5u);
  const char* captions[] = {"坐标记录", "执行设置", "操作"};
  for (int i = 0; i < 3; ++i) {
    const LayoutNode& box = stack.children[i];
    EXPECT_EQ(box.kind, NodeKind::group_box);
    EXPECT_EQ(box.text, captions[i]);
    EXPECT_TRUE(box.stretch);
    EXPECT_EQ(box.margins, Margins::symmetric(10, 8));
    EXPECT_TRUE(box.themed);
  }

  const LayoutNode& status_line = stack.children[3];
  EXPECT_EQ(status_line.kind, NodeKind::label);
  EXPECT_EQ(status_line.bound, inside().status_var());
  EXPECT_FALSE(status_line.stretch);
  EXPECT_EQ(status_line.margins, (Margins{12, 2, 12, 0}));
  EXPECT_EQ(status_line.colour, "#555555");
  EXPECT_TRUE(status_line.themed);

  const LayoutNode& hint = stack.children[4];
  EXPECT_EQ(hint.text,
            "提示：\n"
            "• 将光标移动到目标按钮上，按 F6/F7 记录坐标。\n"
            "• F8 开始，F9 停止；将鼠标移到屏幕角落可急停。\n"
            "• 若热键失效，请检查测试桌面。");  // the desktop's own advice
  EXPECT_TRUE(hint.stretch);
  EXPECT_EQ(hint.margins, Margins::symmetric(12, 6));
  EXPECT_EQ(hint.colour, "#666666");
  EXPECT_FALSE(hint.themed);
}

TEST_F(WindowTest, TargetRowsShowCaptionValueAndRecordButton) {
  const LayoutNode& box = window.content.children[0];
  ASSERT_EQ(box.children.size(), 2u);
  const struct {
    const char* caption;
    std::shared_ptr<BoundText> value;
    const char* button;
  } rows[] = {{"删除按钮坐标：", inside().delete_var(), "记录(F6)"},
              {"确认按钮坐标：", inside().confirm_var(), "记录(F7)"}};
  for (size_t i = 0; i < 2; ++i) {
    const LayoutNode& row = box.children[i];
    EXPECT_EQ(row.kind, NodeKind::row);
    EXPECT_TRUE(row.stretch);
    EXPECT_EQ(row.margins, Margins::symmetric(10, 6));
    ASSERT_EQ(row.children.size(), 3u);
    EXPECT_EQ(row.children[0].text, rows[i].caption);
    EXPECT_EQ(row.children[1].bound, rows[i].value);
    EXPECT_EQ(row.children[1].width_chars, 20);
    EXPECT_EQ(row.children[1].margins, (Margins{4, 0, 8, 0}));
    EXPECT_EQ(row.children[2].kind, NodeKind::button);
    EXPECT_EQ(row.children[2].text, rows[i].button);
  }
}

TEST_F(WindowTest, SettingsGridListsFiveFieldsWithRangesAndDefaults) {
  const LayoutNode& grid = window.content.children[1].children.at(0);
  ASSERT_EQ(grid.kind, NodeKind::grid);
  EXPECT_EQ(grid.margins, Margins::symmetric(10, 6));
  const struct {
    const char* caption;
    std::shared_ptr<BoundText> var;
    const char* shown;
    double from, to, step;
  } rows[] = {
      {"循环次数：", inside().setting_var(Setting::loop_count), "1", 1, 99999, 1},
      {"点击前延时(秒)：", inside().setting_var(Setting::step_delay), "0.3", 0, 10, 0.1},
      {"每轮间隔(秒)：", inside().setting_var(Setting::loop_delay), "0.8", 0, 60, 0.1},
      {"随机抖动(像素)：", inside().setting_var(Setting::jitter_px), "0", 0, 50, 1},
      {"启动倒计时(秒)：", inside().setting_var(Setting::countdown), "3", 0, 10, 1},
  };
  ASSERT_EQ(grid.children.size(), 10u);
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(rows[r].caption);
    const LayoutNode& caption = grid.children[2 * r];
    const LayoutNode& spin = grid.children[2 * r + 1];
    EXPECT_EQ(caption.text, rows[r].caption);
    EXPECT_EQ(caption.width_chars, 16);
    EXPECT_EQ(spin.kind, NodeKind::spin_box);
    EXPECT_EQ(spin.bound, rows[r].var);
    EXPECT_EQ(spin.bound->get(), rows[r].shown);
    EXPECT_EQ(spin.width_chars, 8);
    EXPECT_EQ(spin.range.from, rows[r].from);
    EXPECT_EQ(spin.range.to, rows[r].to);
    EXPECT_EQ(spin.range.step, rows[r].step);
    for (const LayoutNode* cell : {&caption, &spin}) {
      EXPECT_EQ(cell->grid_row, r);
      EXPECT_EQ(cell->margins, Margins::symmetric(0, 4));
    }
    EXPECT_EQ(caption.grid_column, 0);
    EXPECT_EQ(spin.grid_column, 1);
  }
}

TEST_F(WindowTest, ActionRowHoldsStartStopAndTestButtons) {
  const LayoutNode& row = window.content.children[2].children.at(0);
  EXPECT_EQ(row.kind, NodeKind::row);
  EXPECT_EQ(row.margins, Margins::symmetric(10, 8));
  ASSERT_EQ(row.children.size(), 3u);
  const char* captions[] = {"开始(F8)", "停止(F9)", "测试单轮"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row.children[i].kind, NodeKind::button);
    EXPECT_EQ(row.children[i].text, captions[i]);
    EXPECT_EQ(row.children[i].margins, Margins::symmetric(6, 0));
  }
}

TEST_F(WindowTest, RecordButtonsStoreThePointerAndShowIt) {
  const struct {
    ScreenPos pos;
    const char* shown;
  } cases[] = {{{812, 455}, "812, 455"}, {{-1920, -5}, "-1920, -5"}, {{0, 0}, "0, 0"}};
  for (const auto& c : cases) {
    mouse->set_position(c.pos);
    window.click("记录(F6)");
    EXPECT_EQ(inside().pos_delete(), c.pos);
    EXPECT_EQ(inside().delete_var()->get(), c.shown);
    window.click("记录(F7)");
    EXPECT_EQ(inside().pos_confirm(), c.pos);
    EXPECT_EQ(inside().confirm_var()->get(), c.shown);
  }
  EXPECT_TRUE(mouse->actions().empty()) << "recording moves nothing";
}

TEST_F(WindowTest, CloseStopsTheHookAndDestroysTheWindowEvenWhenStoppingFails) {
  hook->fail_stop();
  window.request_close();
  EXPECT_EQ(hook->stops(), 1);
  EXPECT_TRUE(window.destroyed);
}

TEST(WindowWithoutHotkeys, HookThatCannotStartSaysWhyOnTheStatusLine) {
  FakeToolkit toolkit;
  auto root = toolkit.create_window();
  auto hook = std::make_shared<FakeKeyHook>();
  hook->fail_start();
  ::testing::internal::CaptureStderr();
  TavoriApp app(*root, Facilities{toolkit, std::make_shared<FakeMouse>(), hook,
                                  std::make_shared<FakeWait>()});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tavori: 全局热键不可用：模拟的键盘钩子无法启动\n");
  const LayoutNode& status_line = toolkit.window().content.children.at(3);
  EXPECT_EQ(status_line.bound->get(), "全局热键不可用：模拟的键盘钩子无法启动");
  EXPECT_EQ(TavoriAppTestAccess(app).hotkey_listener(), nullptr);
  toolkit.window().request_close();
  EXPECT_EQ(hook->stops(), 0) << "a hook that never started is not stopped";
  EXPECT_TRUE(toolkit.window().destroyed);
}

}  // namespace
}  // namespace tavori::testing
