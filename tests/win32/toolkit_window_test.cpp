// The top-level window, the event loop, timers and dialogs. What every
// toolkit's poster promises is in tests/contracts/poster_contract_test.cpp.
#include <windows.h>

#include <uxtheme.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/vocabulary/layout.h"
#include "platform/win32/desktop_notes.h"
#include "platform/win32/toolkit.h"
#include "tests/win32/support/message_pump.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/test_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

int scaled(HWND window, int pixels) {
  return MulDiv(pixels, GetDpiForWindow(window), 96);
}

LayoutNode one_button(std::function<void()> action) {
  LayoutNode button;
  button.kind = NodeKind::button;
  button.text = "测试单轮";
  button.action = std::move(action);
  LayoutNode root;
  root.kind = NodeKind::stack;
  root.children = {button};
  return root;
}

// What a test saw of the message box this thread showed.
struct DialogSeen {
  bool found = false;
  HWND owner = nullptr;
  bool owner_enabled = true;
  std::wstring title;
  std::wstring text;
  HICON icon = nullptr;
};

DialogSeen inspect_and_close(HWND dialog, HWND main_window) {
  DialogSeen seen;
  seen.found = true;
  seen.owner = GetWindow(dialog, GW_OWNER);
  seen.owner_enabled = IsWindowEnabled(main_window) != FALSE;
  seen.title = text_of(dialog);
  constexpr int message_text_id = 0xFFFF;  // the message's static in a message box
  seen.text = text_of(GetDlgItem(dialog, message_text_id));
  for (const HWND child : children_of(dialog)) {
    if (class_of(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_ICON) != 0) {
      seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  return seen;
}

TEST(MainWindow, TitleInUtf8ReadsBackInUtf16) {
  TestWindow test;
  test.window->set_title("Tavori  https://tavori.example.org");
  EXPECT_EQ(text_of(test.handle()), L"Tavori  https://tavori.example.org");
  test.window->set_title("连点 — 测试…");
  EXPECT_EQ(text_of(test.handle()), L"连点 — 测试…");
}

TEST(MainWindow, FixedClientSizeWithoutSizingBorderOrMaximiseBox) {
  TestWindow test;
  test.window->set_fixed_size(520, 470);
  RECT client{};
  GetClientRect(test.handle(), &client);
  EXPECT_EQ(client.right, scaled(test.handle(), 520));
  EXPECT_EQ(client.bottom, scaled(test.handle(), 470));
  const LONG style = GetWindowLongW(test.handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "not resizable";
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(style & WS_CAPTION, 0);
  EXPECT_NE(style & WS_SYSMENU, 0) << "the close box";
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
}

TEST(Toolkit, ClamDrawsControlsInTheVisualStyleAndStandardInTheClassicLook) {
  if (!IsThemeActive()) {
    GTEST_SKIP() << "this desktop has no visual style to draw with";
  }
  for (const bool clam : {true, false}) {
    SCOPED_TRACE(clam ? "clam" : "standard");
    TestWindow test;
    test.toolkit->set_theme(clam ? Theme::clam : Theme::standard);
    test.window->build(one_button({}));
    const HWND button = children_of(test.handle()).at(0);
    EXPECT_EQ(GetWindowTheme(button) != nullptr, clam);
  }
}

TEST(Toolkit, RunShowsTheWindowAndEndsWhenItIsDestroyed) {
  TestWindow test;
  test.window->set_fixed_size(520, 470);
  EXPECT_FALSE(IsWindowVisible(test.handle()));
  bool visible_while_running = false;
  test.toolkit->poster()->post([&] {
    visible_while_running = IsWindowVisible(test.handle()) != FALSE;
    test.window->destroy();
  });
  test.toolkit->run();
  EXPECT_TRUE(visible_while_running);
  EXPECT_FALSE(IsWindow(test.handle()));
}

TEST(Toolkit, TheCloseBoxGoesToTheCloseHandler) {
  TestWindow test;
  int close_requests = 0;
  test.window->on_close_request([&] {
    if (++close_requests == 2) {
      test.window->destroy();
    }
  });
  test.toolkit->after(20ms, [&] { PostMessageW(test.handle(), WM_CLOSE, 0, 0); });
  test.toolkit->after(200ms, [&] {
    EXPECT_TRUE(IsWindow(test.handle())) << "the handler decides; the first request kept it";
    PostMessageW(test.handle(), WM_CLOSE, 0, 0);
  });
  test.toolkit->run();
  EXPECT_EQ(close_requests, 2);
}

// The key hook's thread tells of lost hotkeys; the status line is the UI thread's.
TEST(Toolkit, ANoteToldOnAnotherThreadIsShownOnTheUiThread) {
  auto notes = std::make_shared<DesktopNotes>();
  const std::unique_ptr<Toolkit> toolkit = make_toolkit(notes);
  const std::unique_ptr<Window> window = toolkit->create_window();
  std::vector<std::pair<std::string, std::thread::id>> shown;
  toolkit->on_desktop_note(
      [&](const std::string& note) { shown.emplace_back(note, std::this_thread::get_id()); });
  std::thread([&] { notes->tell("注意：全局热键已失效。"); }).join();
  toolkit->after(300ms, [&] { window->destroy(); });
  toolkit->run();

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "注意：全局热键已失效。");
  EXPECT_EQ(shown[0].second, std::this_thread::get_id());
}

TEST(Toolkit, TimersFireOnceEachInTheOrderOfTheirDelays) {
  TestWindow test;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  std::vector<std::pair<std::string, Clock::duration>> fired;
  test.toolkit->after(120ms, [&] { fired.emplace_back("long", Clock::now() - started); });
  test.toolkit->after(40ms, [&] { fired.emplace_back("short", Clock::now() - started); });
  test.toolkit->after(400ms, [&] { test.window->destroy(); });
  test.toolkit->run();

  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].first, "short");
  EXPECT_EQ(fired[1].first, "long");
  // Windows timers tick in steps of up to 16 ms; they may not fire much early.
  EXPECT_GE(fired[0].second, 30ms);
  EXPECT_GE(fired[1].second, 110ms);
}

// Posted messages come before timers and painting in a thread's queue, so a
// worker that never stops posting must not starve either of them.
TEST(Toolkit, TimersAndPaintingGoOnWhileAWorkerPostsWithoutPause) {
  TestWindow test;
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> posting{true};
  std::atomic<int> calls_run{0};
  std::thread worker([&] {
    while (posting) {
      test.toolkit->poster()->post([&] { ++calls_run; });
    }
  });
  const Clock::time_point started = Clock::now();
  std::optional<Clock::duration> timer_fired;
  bool painted = false;
  test.toolkit->after(50ms, [&] {
    timer_fired = Clock::now() - started;
    InvalidateRect(test.handle(), nullptr, TRUE);
    test.toolkit->after(10ms, [&] {
      // The paint asked for above has been handled: nothing is left to draw.
      painted = GetUpdateRect(test.handle(), nullptr, FALSE) == FALSE;
      test.window->destroy();
    });
    // Held up past that timer's due time, as a busy machine may hold the UI
    // thread: the paint, asked for first, must still come first.
    const Clock::time_point held_until = Clock::now() + 15ms;
    while (Clock::now() < held_until) {
    }
  });
  test.toolkit->after(5000ms, [&] { test.window->destroy(); });  // the test's own limit
  test.toolkit->run();
  posting = false;
  worker.join();

  ASSERT_TRUE(timer_fired.has_value()) << "the timer never fired; calls run: " << calls_run;
  EXPECT_LT(*timer_fired, 1000ms);
  EXPECT_TRUE(painted);
  EXPECT_GT(calls_run, 0);
}

TEST(Toolkit, AnErrorInACallbackIsReportedAndTheLoopGoesOn) {
  TestWindow test;
  int ran_after_errors = 0;
  test.window->build(one_button([] { throw std::runtime_error("button failed"); }));
  const HWND button = children_of(test.handle()).at(0);
  test.toolkit->poster()->post([] { throw std::runtime_error("posted call failed"); });
  test.toolkit->after(10ms, [] { throw std::logic_error("timer failed"); });
  test.toolkit->after(60ms, [&] {
    SendMessageW(button, BM_CLICK, 0, 0);
    ++ran_after_errors;
  });
  test.toolkit->after(120ms, [&] {
    ++ran_after_errors;
    test.window->destroy();
  });
  test.toolkit->run();
  EXPECT_EQ(ran_after_errors, 2);
}

TEST(Toolkit, MessagesAreModalDialogsOwnedByTheWindowWithTheirKindsIcon) {
  const struct {
    MessageKind kind;
    LPCWSTR system_icon;
    const char* title;
    const char* text;
    const wchar_t* wide_title;
    const wchar_t* wide_text;
  } cases[] = {
      {MessageKind::info, IDI_INFORMATION, "测试完成", "已完成一次：删除→确认", L"测试完成",
       L"已完成一次：删除→确认"},
      {MessageKind::warning, IDI_WARNING, "缺少坐标", "请先记录删除与确认两个坐标（F6/F7）。",
       L"缺少坐标", L"请先记录删除与确认两个坐标（F6/F7）。"},
      {MessageKind::error, IDI_ERROR, "错误", "鼠标位于屏幕角落，已紧急停止。", L"错误",
       L"鼠标位于屏幕角落，已紧急停止。"},
  };
  for (const auto& message : cases) {
    SCOPED_TRACE(message.title);
    TestWindow test;
    test.window->set_fixed_size(520, 470);
    const HWND main_window = test.handle();
    DialogSeen seen;
    std::function<void()> look_for_dialog = [&] {
      if (const HWND dialog = find_thread_dialog()) {
        seen = inspect_and_close(dialog, main_window);
      } else {
        test.toolkit->after(20ms, look_for_dialog);  // not up yet
      }
    };
    test.toolkit->poster()->post([&] {
      test.toolkit->after(20ms, look_for_dialog);
      test.window->show_message(message.kind, message.title, message.text);
      test.window->destroy();
    });
    test.toolkit->run();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, main_window);
    EXPECT_FALSE(seen.owner_enabled) << "modal: the window waits for the dialog";
    EXPECT_EQ(seen.title, message.wide_title);
    EXPECT_EQ(seen.text, message.wide_text);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, message.system_icon));
  }
}

}  // namespace
}  // namespace tavori::win32::testing
