// gtest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tavori_desktop.h"

namespace tavori::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr Point delete_point = TavoriDesktop::delete_point;
constexpr Point confirm_point = TavoriDesktop::confirm_point;

// Tavori and the other application side by side on a private X server; the
// test plays the user.
class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_.show_other_application();
    desktop_.start_tavori(TAVORI_PATH, session_environment());
  }

  // What the session adds to the environment Tavori starts in.
  virtual TavoriDesktop::Environment session_environment() const { return {}; }

  // A run of many rounds with no countdown, under way once its first click landed.
  void start_long_run(const std::vector<std::pair<Field, std::string>>& more_fields = {}) {
    desktop_.record_targets();
    std::vector<std::pair<Field, std::string>> fields = {{Field::loop_count, "50"}};
    fields.insert(fields.end(), more_fields.begin(), more_fields.end());
    fields.emplace_back(Field::countdown, "0");
    desktop_.set_fields(fields);
    desktop_.press_key(XK_F8);
    ASSERT_EQ(presses(1, 5s).size(), 1u);
  }

  std::vector<ButtonEvent> presses(size_t count, std::chrono::milliseconds timeout) {
    return desktop_.other_application().presses(count, timeout);
  }

  void expect_no_more_presses(std::chrono::milliseconds quiet) {
    const auto more = presses(1, quiet);
    EXPECT_TRUE(more.empty()) << "a click at " << more[0].x << "," << more[0].y;
  }

  TavoriDesktop desktop_;
};

void expect_at(const ButtonEvent& event, Point point) {
  EXPECT_EQ(event.button, 1);
  EXPECT_EQ(event.x, point.x);
  EXPECT_EQ(event.y, point.y);
}

TEST_F(EndToEndTest, RunClicksTheRecordedPointsInOrderWithTheAskedSpacing) {
  desktop_.record_targets();
  desktop_.set_fields({{Field::loop_count, "3"},
                       {Field::step_delay, "0.2"},
                       {Field::loop_delay, "0.5"},
                       {Field::countdown, "1"}});
  const auto asked = Clock::now();
  desktop_.press_key(XK_F8);
  const auto clicks = presses(6, 10s);
  ASSERT_EQ(clicks.size(), 6u);
  for (size_t i = 0; i < clicks.size(); ++i) {
    SCOPED_TRACE(i);
    expect_at(clicks[i], i % 2 == 0 ? delete_point : confirm_point);
  }
  // X server times: the step delay before each click, the pause between rounds on top.
  for (size_t i = 1; i < clicks.size(); ++i) {
    const long gap = static_cast<long>(clicks[i].server_time_ms - clicks[i - 1].server_time_ms);
    const long wanted = i % 2 == 1 ? 200 : 700;
    EXPECT_GE(gap, wanted - 1) << "click " << i << " came early";
    EXPECT_LE(gap, wanted + 50) << "click " << i << " came late";
  }
  EXPECT_GE(Clock::now() - asked, 1s + 200ms + 4 * 200ms + 2 * 500ms) << "countdown skipped";
  expect_no_more_presses(1500ms);
}

TEST_F(EndToEndTest, F9DuringARunEndsItBeforeTheNextRound) {
  ASSERT_NO_FATAL_FAILURE(start_long_run());
  desktop_.press_key(XK_F9);
  const auto rest = presses(1, 2s);  // the round in progress finishes
  ASSERT_EQ(rest.size(), 1u);
  expect_at(rest[0], confirm_point);
  expect_no_more_presses(2s);
}

TEST_F(EndToEndTest, PointerPushedIntoACornerStopsTheRunWithoutAnotherClick) {
  ASSERT_NO_FATAL_FAILURE(start_long_run({{Field::step_delay, "0.5"}}));
  desktop_.move_pointer({0, 0});
  expect_no_more_presses(2s);
}

// The user asked for no click: none is made, and a fresh start runs as before.
TEST_F(EndToEndTest, F9DuringTheCountdownAbandonsItWithoutAClick) {
  desktop_.record_targets();
  desktop_.set_fields({{Field::loop_count, "3"},
                       {Field::step_delay, "0.1"},
                       {Field::loop_delay, "0.1"},
                       {Field::countdown, "3"}});
  desktop_.focus_elsewhere();
  desktop_.press_key(XK_F8);
  std::this_thread::sleep_for(1s);
  desktop_.press_key(XK_F9);
  expect_no_more_presses(4s);

  desktop_.set_fields({{Field::countdown, "0"}});
  desktop_.press_key(XK_F8);
  EXPECT_EQ(presses(6, 5s).size(), 6u);
  expect_no_more_presses(1s);
}

// The watch remembers the corner: the pointer is back in the middle of the
// screen by the time the click is due, and no click comes all the same.
TEST_F(EndToEndTest, ACornerTouchedDuringTheDelayAndLeftEndsTheRunWithoutAClick) {
  desktop_.record_targets();
  desktop_.set_fields(
      {{Field::loop_count, "3"}, {Field::step_delay, "1.5"}, {Field::countdown, "0"}});
  desktop_.move_pointer({640, 400});
  desktop_.press_key(XK_F8);
  std::this_thread::sleep_for(300ms);
  desktop_.move_pointer({0, 0});
  std::this_thread::sleep_for(300ms);
  desktop_.move_pointer({640, 400});
  expect_no_more_presses(4s);
}

TEST_F(EndToEndTest, APointerInACornerAtTheStartEndsTheCountdownWithoutAClick) {
  desktop_.record_targets();
  desktop_.set_fields(
      {{Field::loop_count, "5"}, {Field::step_delay, "0"}, {Field::countdown, "2"}});
  desktop_.move_pointer({1279, 799});
  desktop_.press_key(XK_F8);
  std::this_thread::sleep_for(500ms);
  desktop_.move_pointer({640, 400});
  expect_no_more_presses(4s);
}

// Each click lands within the jitter of its point, never on the screen's
// edge where the system would hold a point that lies beyond it.
TEST_F(EndToEndTest, JitterMovesEachClickWithinItsRangeAndNeverOffTheScreen) {
  desktop_.record_targets();
  desktop_.set_fields({{Field::loop_count, "10"},
                       {Field::step_delay, "0"},
                       {Field::loop_delay, "0"},
                       {Field::jitter, "5"},
                       {Field::countdown, "0"}});
  desktop_.press_key(XK_F8);
  const auto clicks = presses(20, 5s);
  ASSERT_EQ(clicks.size(), 20u);
  for (size_t i = 0; i < clicks.size(); ++i) {
    const Point aimed = i % 2 == 0 ? delete_point : confirm_point;
    EXPECT_LE(std::abs(clicks[i].x - aimed.x), 5) << i;
    EXPECT_LE(std::abs(clicks[i].y - aimed.y), 5) << i;
  }
  expect_no_more_presses(1s);
}

// A jitter far beyond the screen: the first point that lies on no monitor
// ends the run. The other application covers the whole screen, so a click
// held onto an edge or a corner would reach it.
TEST_F(EndToEndTest, AJitterBeyondTheScreenClicksNothingOnItsEdges) {
  desktop_.record_targets();
  desktop_.set_fields({{Field::loop_count, "20"},
                       {Field::step_delay, "0"},
                       {Field::loop_delay, "0"},
                       {Field::jitter, "100000"},
                       {Field::countdown, "0"}});
  desktop_.show_other_application({}, {0, 0, 1280, 800});
  desktop_.press_key(XK_F8);
  // A jittered point falls on the screen once in about 39,000 draws (a
  // 1280x800 screen in a square of 200,001 pixels a side): the first one
  // ends the run.
  expect_no_more_presses(3s);
}

TEST_F(EndToEndTest, ClosingTheWindowDuringARunEndsTheProgramAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start_long_run());
  const auto asked = Clock::now();
  ASSERT_EQ(run_command({SEND_CLOSE_REQUEST_PATH, desktop_.window_id()}, 5s, desktop_.on_display()),
            0);
  const auto status = desktop_.tavori().wait(1s);
  ASSERT_TRUE(status) << "still running a second after the close request";
  EXPECT_LT(Clock::now() - asked, 1s);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(EndToEndTest, LosingTheXServerMidRunEndsTheProgramWithAMessage) {
  ASSERT_NO_FATAL_FAILURE(start_long_run());
  desktop_.kill_server();
  const auto status = desktop_.tavori().wait(1s);
  ASSERT_TRUE(status) << "still running a second after the X server went away";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  std::string output;
  while (const auto line = desktop_.tavori().read_line(500ms)) {
    output += *line + "\n";
  }
  EXPECT_NE(output.find("与 X 服务器的连接已断开"), std::string::npos) << output;
}

// Another program destroys Tavori's window outright (XDestroyWindow, as a
// session tool or `xdotool windowclose` does). Nobody can see or stop Tavori
// then, so it ends as a close would: no click after the window went, status 0.
enum class DestroyedWhile { idle, counting_down, running };

void PrintTo(DestroyedWhile when, std::ostream* out) {
  constexpr const char* names[] = {"idle", "counting_down", "running"};
  *out << names[static_cast<int>(when)];
}

class WindowDestroyedByAnotherProgram : public EndToEndTest,
                                        public ::testing::WithParamInterface<DestroyedWhile> {
 protected:
  void bring_about(DestroyedWhile when) {
    switch (when) {
      case DestroyedWhile::idle:
        return;
      case DestroyedWhile::counting_down:
        desktop_.record_targets();
        desktop_.set_fields({{Field::countdown, "2"}});
        desktop_.press_key(XK_F8);
        std::this_thread::sleep_for(500ms);  // well inside the count
        return;
      case DestroyedWhile::running:
        // The next click is a second away when the window goes.
        start_long_run({{Field::step_delay, "1.0"}});
        return;
    }
  }
};

TEST_P(WindowDestroyedByAnotherProgram, EndsTheProgramLikeACloseWithNoClickAfter) {
  ASSERT_NO_FATAL_FAILURE(bring_about(GetParam()));
  const auto destroyed = Clock::now();
  desktop_.xdotool({"windowclose", desktop_.window_id()});
  const auto status = desktop_.tavori().wait(2s);
  ASSERT_TRUE(status) << "still running two seconds after its window was destroyed";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - destroyed);
  EXPECT_LT(took, 1s) << "ended " << took.count() << " ms after the window went";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  // Longer than what was left of the countdown, and than the step delay.
  expect_no_more_presses(2500ms);
}

INSTANTIATE_TEST_SUITE_P(, WindowDestroyedByAnotherProgram,
                         ::testing::Values(DestroyedWhile::idle, DestroyedWhile::counting_down,
                                           DestroyedWhile::running),
                         [](const auto& test_case) {
                           return ::testing::PrintToString(test_case.param);
                         });

// A Wayland session whose desktop offers no portals (here: no session bus
// at all), or a desktop that exports QT_QPA_PLATFORM=wayland: Tavori runs on
// X11 through XWayland, clicks as usual, and in the first case says on the
// status line (and in the session log) how little it reaches.
struct SessionCase {
  const char* name;
  TavoriDesktop::Environment environment;
  bool expects_note;
};

void PrintTo(const SessionCase& session, std::ostream* out) {
  *out << session.name;
}

class WaylandLookingSession : public EndToEndTest,
                              public ::testing::WithParamInterface<SessionCase> {
 protected:
  TavoriDesktop::Environment session_environment() const override { return GetParam().environment; }
};

TEST_P(WaylandLookingSession, RunsOnX11AndSaysSoWhenTheSessionIsWayland) {
  desktop_.record_targets();
  desktop_.set_fields({{Field::loop_count, "1"}, {Field::countdown, "0"}});
  desktop_.press_key(XK_F8);
  const auto clicks = presses(2, 5s);
  ASSERT_EQ(clicks.size(), 2u);
  expect_at(clicks[0], delete_point);
  expect_at(clicks[1], confirm_point);

  bool noted = false;
  while (const auto line = desktop_.tavori().read_line(200ms)) {
    noted = noted || line->find("只能点击 X11 窗口") != std::string::npos;
  }
  EXPECT_EQ(noted, GetParam().expects_note);
}

const TavoriDesktop::Environment wayland_without_portals = {
    {"WAYLAND_DISPLAY", "wayland-tavori-test"},
    {"XDG_SESSION_TYPE", "wayland"},
    {"QT_QPA_PLATFORM", "wayland"},
    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavori-test-bus"}};

INSTANTIATE_TEST_SUITE_P(
    , WaylandLookingSession,
    ::testing::Values(SessionCase{"QtAskedForWayland", {{"QT_QPA_PLATFORM", "wayland"}}, false},
                      SessionCase{"WaylandWithoutPortals", wayland_without_portals, true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(EndToEndWithoutDisplay, NoDisplayIsAClearMessageAndExitCodeOne) {
  ChildProcess::Options options;
  options.environment.emplace_back("DISPLAY", ":9999");
  options.merge_stderr = true;
  ChildProcess tavori({TAVORI_PATH}, options);
  const auto status = tavori.wait(10s);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  const auto line = tavori.read_line(1s);
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("无法连接"), std::string::npos) << *line;
}

}  // namespace
}  // namespace tavori::testing
