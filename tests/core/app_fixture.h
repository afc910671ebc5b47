/*
 * Builds the app on a fake toolkit, mouse, key hook and wait, and gives tests short ways to drive
 * it. A test presses buttons and fills fields by their captions, pumps posted calls where a worker
 * is involved, then reads the outcome from the fakes or from the status texts gathered here. Mouse
 * and wait write to one log, so their relative order can be checked.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/tavori_app.h"
#include "tests/contracts/printing.h"
#include "tests/core/app_access.h"
#include "tests/fakes/action_log.h"
#include "tests/fakes/fake_key_hook.h"
#include "tests/fakes/fake_mouse.h"
#include "tests/fakes/fake_toolkit.h"
#include "tests/fakes/fake_wait.h"

namespace tavori::testing {

inline const std::string running_status = "运行中…(F9 停止 / 鼠标移角落急停)";
inline const std::string fail_safe_status = "已急停（移动到屏幕角落）。";

// The program on the fakes: real threads, recorded waits, a test thread that
// plays the UI thread by pumping posted calls.
class AppTest : public ::testing::Test {
 protected:
  AppTest() { make_app(system_random_draw()); }

  // The order matters: a worker held in a wait must be let go before pumping can bring the app to
  // idle, and the app must drop its share of the mouse before the shares are counted.
  ~AppTest() override {
    wait->release_all();
    if (app) {
      toolkit.pump_until([&] { return is_idle(); });
    }
    app.reset();
    // The worker holds a share of the mouse until it has ended; once the
    // count is back to ours alone, nothing of the run is left behind.
    expect_worker_gone();
  }

  // May be called again to swap in another draw or launcher. The new app is built before the old
  // one is destroyed, and `statuses` keeps what earlier apps reported.
  void make_app(RandomDraw draw, ThreadLauncher launch_thread = standard_thread_launcher()) {
    app = std::make_unique<TavoriApp>(
        *root, Facilities{toolkit, mouse, hook, wait, std::move(draw), std::move(launch_thread)});
    inside().status_var()->observe([this](const std::string& text) { statuses.push_back(text); });
  }

  TavoriAppTestAccess inside() const { return TavoriAppTestAccess(*app); }
  bool is_idle() const { return inside().phase() == RunPhase::idle; }

  void record_targets(ScreenPos first, ScreenPos second) {
    mouse->set_position(first);
    window.click("记录(F6)");
    mouse->set_position(second);
    window.click("记录(F7)");
  }

  void type(Setting setting, const std::string& text) {
    window.type(setting_info(setting).caption, text);
  }

  std::string status() const { return inside().status_var()->get(); }

  bool run_to_idle() {
    return toolkit.pump_until([&] { return is_idle(); });
  }

  // Polls for up to 5 s, since a worker may let go slightly later. Meaningful only once `app` is
  // reset.
  void expect_worker_gone() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mouse.use_count() > 1 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(mouse.use_count(), 1) << "a worker still holds the run's state";
  }

  // Declaration order counts: the log precedes the fakes that take it, and the toolkit precedes
  // its window.
  std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>();
  FakeToolkit toolkit;
  std::shared_ptr<FakeMouse> mouse = std::make_shared<FakeMouse>(log);
  std::shared_ptr<FakeWait> wait = std::make_shared<FakeWait>(log);
  std::shared_ptr<FakeKeyHook> hook = std::make_shared<FakeKeyHook>();
  std::unique_ptr<Window> root = toolkit.create_window();
  FakeWindow& window = toolkit.window();
  std::unique_ptr<TavoriApp> app;
  std::vector<std::string> statuses;
};

}  // namespace tavori::testing
