// What the program does where Windows keeps its clicks and messages from a
// program of a higher integrity level. Wine has no integrity levels, so a
// boundary that reports the levels stands in for the system's, except in the
// one test that reads the real ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/click_barrier.h"
#include "platform/win32/integrity_boundary.h"
#include "platform/win32/mouse.h"
#include "platform/win32/recording_warning.h"
#include "platform/win32/single_instance.h"
#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/message_pump.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

constexpr IntegrityLevel low = SECURITY_MANDATORY_LOW_RID;
constexpr IntegrityLevel medium = SECURITY_MANDATORY_MEDIUM_RID;
constexpr IntegrityLevel high = SECURITY_MANDATORY_HIGH_RID;
constexpr IntegrityLevel system = SECURITY_MANDATORY_SYSTEM_RID;

constexpr RECT fixture_area{600, 400, 1000, 700};
constexpr ScreenPos inside_fixture{700, 500};

// Every window belongs to a process of `window_level`; messages meet `fate`
// unless it is left empty, when they are really sent.
struct ReportedBoundary final : IntegrityBoundary {
  ReportedBoundary(std::optional<IntegrityLevel> own_reported, LevelReading window_reported,
                   std::optional<MessageFate> fate_reported = std::nullopt)
      : own(own_reported), window(window_reported), fate(fate_reported) {}

  std::optional<IntegrityLevel> own_level() override { return own; }
  LevelReading level_of_window(HWND) override { return window; }
  MessageFate send_null_message(HWND target, std::chrono::milliseconds patience) override {
    return fate ? *fate : system_integrity_boundary()->send_null_message(target, patience);
  }

  std::optional<IntegrityLevel> own;
  LevelReading window;
  std::optional<MessageFate> fate;
};

TEST(ClickBarrier, FollowsTheLevelsAsWindowsCompares) {
  struct Case {
    const char* name;
    std::optional<IntegrityLevel> own;
    LevelReading target;
    ClickBarrier expected;
  };
  const std::vector<Case> cases{
      {"ordinary beside ordinary", medium, LevelReading::of(medium), ClickBarrier::none},
      {"ordinary on an administrator's", medium, LevelReading::of(high),
       ClickBarrier::higher_level},
      {"ordinary on a system program's", medium, LevelReading::of(system),
       ClickBarrier::higher_level},
      {"administrator on an ordinary", high, LevelReading::of(medium), ClickBarrier::none},
      {"administrator beside administrator", high, LevelReading::of(high), ClickBarrier::none},
      {"ordinary on a sandboxed", medium, LevelReading::of(low), ClickBarrier::none},
      {"low on an ordinary", low, LevelReading::of(medium), ClickBarrier::higher_level},
      {"access denied", medium, LevelReading::denied(), ClickBarrier::unreadable_level},
      {"access denied to an administrator", high, LevelReading::denied(),
       ClickBarrier::unreadable_level},
      {"no window or process found", medium, LevelReading::unknown(), ClickBarrier::none},
      {"own level unknown", std::nullopt, LevelReading::of(high), ClickBarrier::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(barrier_between(c.own, c.target), c.expected) << c.name;
  }
}

// The real reading under Wine: this process's level, and the same for its
// own window, so nothing of the program's is ever held back by a misreading.
TEST(SystemIntegrityBoundary, ReadsThisProcessAndItsWindowAlike) {
  const ClickLogWindow fixture(fixture_area);
  const auto boundary = system_integrity_boundary();
  const std::optional<IntegrityLevel> own = boundary->own_level();
  ASSERT_TRUE(own.has_value()) << "this process's token gave no level";
  const LevelReading window = boundary->level_of_window(fixture.handle());
  ASSERT_EQ(window.outcome, LevelReading::Outcome::read);
  EXPECT_EQ(window.level, *own);
  EXPECT_EQ(barrier_at(*boundary, inside_fixture), ClickBarrier::none);
  EXPECT_EQ(boundary->send_null_message(fixture.handle(), 500ms), MessageFate::answered);
}

class BarrierMouse : public ::testing::Test {
 protected:
  void SetUp() override { SetCursorPos(800, 650); }
  ClickLogWindow fixture{fixture_area};
};

TEST_F(BarrierMouse, MakesNoClickOnAWindowOfAHigherLevelAndSaysWhy) {
  for (const LevelReading target : {LevelReading::of(high), LevelReading::denied()}) {
    auto mouse = make_mouse(std::make_shared<ReportedBoundary>(medium, target));
    POINT before{};
    GetCursorPos(&before);
    try {
      mouse->click_at(inside_fixture);
      ADD_FAILURE() << "the click went";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("点击位置的窗口属于")) << message;
      EXPECT_NE(message.find("未点击。请以管理员身份运行 Tavori。"), std::string::npos) << message;
    }
    POINT after{};
    GetCursorPos(&after);
    EXPECT_EQ(after.x, before.x) << "the pointer moved";
    EXPECT_EQ(after.y, before.y) << "the pointer moved";
  }
  pump_for(300ms);
  EXPECT_TRUE(fixture.presses().empty()) << "a click reached the window";
}

TEST_F(BarrierMouse, ClicksAWindowOfTheSameOrALowerLevel) {
  for (const IntegrityLevel target : {medium, low}) {
    auto mouse = make_mouse(std::make_shared<ReportedBoundary>(medium, LevelReading::of(target)));
    const size_t before = fixture.presses().size();
    mouse->click_at(inside_fixture);
    EXPECT_TRUE(pump_until([&] { return fixture.presses().size() == before + 1; }, 5s))
        << "level " << target;
  }
}

// A hook whose presses the test makes.
struct PressedKeyHook final : tavori::KeyHook {
  void start(std::function<void(Key)> on_press) override { press = std::move(on_press); }
  void stop() override {}
  std::function<void(Key)> press;
};

TEST_F(BarrierMouse, RecordingOnAWindowOfAHigherLevelTellsTheUserAtOnce) {
  struct Case {
    LevelReading target;
    Key key;
    bool warned;
  };
  const std::vector<Case> cases{
      {LevelReading::of(high), Key::f6, true},    {LevelReading::of(high), Key::f7, true},
      {LevelReading::denied(), Key::f6, true},    {LevelReading::of(high), Key::f8, false},
      {LevelReading::of(medium), Key::f6, false},
  };
  SetCursorPos(inside_fixture.x, inside_fixture.y);
  for (const Case& c : cases) {
    auto inner = std::make_shared<PressedKeyHook>();
    std::vector<std::string> told;
    std::vector<Key> delivered;
    auto hook =
        warn_on_unclickable_recordings(inner, std::make_shared<ReportedBoundary>(medium, c.target),
                                       [&](const std::string& note) { told.push_back(note); });
    hook->start([&](Key key) {
      delivered.push_back(key);
      EXPECT_TRUE(told.empty()) << "the note came before the press was delivered";
    });
    inner->press(c.key);
    EXPECT_EQ(delivered, std::vector<Key>{c.key});
    ASSERT_EQ(told.size(), c.warned ? 1u : 0u) << static_cast<int>(c.key);
    if (c.warned) {
      EXPECT_TRUE(told[0].starts_with("注意：这个位置的窗口属于")) << told[0];
    }
  }
}

// A second start beside a first copy: its window is a window of this test,
// and the boundary reports the two copies' levels and the message's fate.
TEST(SecondStartAcrossLevels, TellsWhichCopyRunsAsAdministrator) {
  constexpr const wchar_t* first_copy_class = L"TavoriLevelsFirstCopy";
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = first_copy_class;
  RegisterClassExW(&window_class);
  const HWND first =
      CreateWindowExW(0, first_copy_class, L"first", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(first, nullptr);
  ShowWindow(first, SW_SHOWNORMAL);

  struct Case {
    const char* name;
    std::optional<IntegrityLevel> own;
    IntegrityLevel first;
    std::optional<MessageFate> fate;  // empty: really sent
    ForwardOutcome expected;
  };
  const std::vector<Case> cases{
      {"both ordinary", medium, medium, std::nullopt, ForwardOutcome::brought_forward},
      {"both as administrator", high, high, std::nullopt, ForwardOutcome::brought_forward},
      {"ordinary beside administrator, refused", medium, high, MessageFate::refused,
       ForwardOutcome::refused_as_higher},
      {"ordinary beside administrator, let through", medium, high, std::nullopt,
       ForwardOutcome::refused_as_higher},
      {"administrator beside ordinary", high, medium, std::nullopt,
       ForwardOutcome::brought_forward_lower},
      {"first copy hung", medium, medium, MessageFate::unanswered, ForwardOutcome::not_answering},
      {"own level unknown", std::nullopt, medium, std::nullopt, ForwardOutcome::brought_forward},
  };
  for (const Case& c : cases) {
    ReportedBoundary boundary(c.own, LevelReading::of(c.first), c.fate);
    EXPECT_EQ(bring_running_instance_forward(first_copy_class, 500ms, boundary), c.expected)
        << c.name;
  }
  DestroyWindow(first);
}

}  // namespace
}  // namespace tavori::win32::testing
