#include <chrono>
#include <exception>

#include "app/click_round.h"
#include "app/tavori_app.h"

namespace tavori {
namespace {

constexpr const char* idle_status = "状态：空闲";

std::string round_status(long long round, long long total) {
  return "第 " + std::to_string(round) + "/" + std::to_string(total) + " 轮…";
}

}  // namespace

bool TavoriApp::is_idle() const {
  return !counting_down_ && !running && !worker_alive_;
}

void TavoriApp::start() {
  if (!is_idle()) {
    return;
  }
  if (!_check_ready()) {
    return;
  }
  // A countdown that cannot be read ends the request here; the error goes
  // to the event loop's report and the program stays idle.
  const long long countdown = shared_->store.read_integer(Setting::countdown);
  if (countdown <= 0) {
    launch_worker();
    return;
  }
  counting_down_ = true;
  _status("倒计时 " + std::to_string(countdown) + " 秒后开始…把窗口切到目标软件");
  root.repaint_now();
  count_down(countdown);
}

// One count a second on a UI timer, so the window stays responsive and a
// closed window simply never sees the next tick.
void TavoriApp::count_down(long long remaining) {
  _status("倒计时 " + std::to_string(remaining) + " 秒…");
  root.repaint_now();
  toolkit_.after(std::chrono::seconds(1), [this, remaining] {
    if (remaining > 1) {
      count_down(remaining - 1);
      return;
    }
    counting_down_ = false;
    launch_worker();
  });
}

void TavoriApp::launch_worker() {
  running = true;
  worker_alive_ = true;
  std::thread worker(&TavoriApp::_run_worker, shared_, this);
  worker_thread = worker.get_id();
  worker.detach();
  _status("运行中…(F9 停止 / 鼠标移角落急停)");
}

void TavoriApp::stop() {
  if (running.exchange(false)) {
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
      do_one_round(*shared);
      if (round < total) {
        shared->wait->wait(shared->store.read_seconds(Setting::loop_delay));
      }
    }
  } catch (const FailSafeError&) {
    final_status = "已急停（移动到屏幕角落）。";
  } catch (const std::exception& error) {
    final_status = std::string("错误：") + error.what();
  } catch (...) {
    final_status = "错误：未知错误";
  }
  shared->running = false;
  shared->poster->post([app, final_status] { app->end_run(final_status); });
}

// The UI thread counts the run as over only here, so a new start cannot slip
// in between the worker's last status and its end.
void TavoriApp::end_run(const std::string& final_status) {
  worker_alive_ = false;
  _status(final_status);
}

}  // namespace tavori
