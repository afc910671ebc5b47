#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "app/run_shared.h"
#include "app/tavori_app.h"
#include "platform/shared/stderr_note.h"

namespace tavori {
namespace {

std::string round_status(long long round, long long total) {
  return "第 " + std::to_string(round) + "/" + std::to_string(total) + " 轮…";
}

std::string error_status(const char* what) {
  return std::string("错误：") + what;
}

}  // namespace

ThreadLauncher standard_thread_launcher() {
  return [](std::function<void()> body) { return std::thread(std::move(body)); };
}

void TavoriApp::start() {
  if (phase() != RunPhase::idle) {
    return;
  }
  if (!_check_ready() || phase() != RunPhase::idle) {
    return;  // (the warning's own event loop may have let a start in meanwhile)
  }
  const std::optional<long long> countdown = read_settings_for_run();
  if (!countdown) {
    return;
  }
  // From here on a push into a corner ends the run before its first click,
  // the countdown included.
  shared_->mouse->watch_corners();
  if (*countdown <= 0) {
    launch_worker();
    return;
  }
  phase_ = RunPhase::counting_down;
  _status("倒计时 " + std::to_string(*countdown) + " 秒后开始…把窗口切到目标软件");
  root.repaint_now();
  count_down(*countdown, ++countdown_number_);
}

// Every setting is read before the countdown and again before the worker
// starts: a text that is no number stops the run before its first click,
// not after it. The worker still reads each one when it uses it, so an edit
// made during the run applies from its next read.
std::optional<long long> TavoriApp::read_settings_for_run() {
  try {
    return shared_->store.read_all_for_run();
  } catch (const std::exception& error) {
    // The request ends here and the program stays idle; the user reads why.
    note_on_stderr(error.what());
    back_to_idle(error_status(error.what()));
    return std::nullopt;
  }
}

// One count a second on a UI timer, so the window stays responsive and a
// closed window simply never sees the next tick. A tick of a countdown that
// was abandoned (`countdown` is no longer the latest) does nothing.
void TavoriApp::count_down(long long remaining, unsigned countdown) {
  if (end_countdown_on_corner_visit()) {
    return;
  }
  _status("倒计时 " + std::to_string(remaining) + " 秒…");
  root.repaint_now();
  toolkit_.after(std::chrono::seconds(1), [this, remaining, countdown] {
    if (phase_ != RunPhase::counting_down || countdown != countdown_number_) {
      return;
    }
    if (remaining > 1) {
      count_down(remaining - 1, countdown);
      return;
    }
    // A field may have been edited while the count ran.
    if (!end_countdown_on_corner_visit() && read_settings_for_run()) {
      launch_worker();
    }
  });
}

bool TavoriApp::end_countdown_on_corner_visit() {
  if (!shared_->mouse->corner_visited()) {
    return false;
  }
  back_to_idle(emergency_stop_status);
  return true;
}

void TavoriApp::launch_worker() {
  // Up before the thread exists: the worker tests the flag before its first round.
  running = true;
  try {
    worker_thread = launch_thread_([shared = shared_, this] { _run_worker(shared, this); });
  } catch (const std::exception& error) {
    // No worker: back to idle, so the next start request is heard.
    running = false;
    back_to_idle(error_status(error.what()));
    return;
  }
  phase_ = RunPhase::running;
  _status("运行中…(F9 停止 / 鼠标移角落急停)");
}

// A stop in the countdown abandons it: the user asked for no click, and
// none is made. While running, the round in progress ends with both clicks.
void TavoriApp::stop() {
  if (phase_ == RunPhase::counting_down) {
    back_to_idle(idle_status);
    return;
  }
  if (running.exchange(false)) {
    phase_ = RunPhase::stopping;
    _status("准备停止…");
  }
}

void TavoriApp::_run_worker(std::shared_ptr<RunShared> shared, TavoriApp* app) {
  // `app` is only ever used inside calls posted to the UI thread; posting
  // after the window is gone is a no-op.
  const auto post_status = [&](std::string text) {
    shared->poster->post([app, text = std::move(text)] { app->_status(text); });
  };
  std::string final_status = idle_status;
  try {
    const long long total = shared->store.read_integer(Setting::loop_count);
    for (long long round = 1; round <= total; ++round) {
      if (!shared->running) {
        break;
      }
      post_status(round_status(round, total));
      _do_one_round(*shared);
      if (round < total) {
        shared->wait->wait(shared->store.read_seconds(Setting::loop_delay));
      }
    }
  } catch (const FailSafeError&) {
    final_status = emergency_stop_status;
  } catch (const std::exception& error) {
    final_status = error_status(error.what());
  } catch (...) {
    final_status = error_status("未知错误");
  }
  shared->running = false;
  shared->poster->post([app, final_status] { app->end_run(final_status); });
}

// The UI thread counts the run as over only here, so a new start cannot slip
// in between the worker's last status and its end.
void TavoriApp::end_run(const std::string& final_status) {
  if (worker_thread.joinable()) {
    worker_thread.join();  // it has nothing left to do but return
  }
  back_to_idle(final_status);
}

void TavoriApp::back_to_idle(const std::string& final_status) {
  phase_ = RunPhase::idle;
  shared_->mouse->stop_watching_corners();
  _status(final_status);
}

}  // namespace tavori
