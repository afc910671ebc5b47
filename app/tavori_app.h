#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/random_draw.h"
#include "platform/key_hook.h"
#include "platform/mouse.h"
#include "platform/precise_wait.h"
#include "platform/toolkit.h"
#include "platform/vocabulary/bound_text.h"
#include "platform/vocabulary/layout.h"

namespace tavori {

namespace testing {
class TavoriAppTestAccess;  // tests/core/app_access.h
}
enum class Setting;  // app/settings.h
struct RunShared;    // app/run_shared.h, what a round and a run's worker share

// Starts `body` on a new thread and hands the thread over. Throws
// (std::system_error) when no thread can be had.
using ThreadLauncher = std::function<std::thread(std::function<void()> body)>;
ThreadLauncher standard_thread_launcher();

// The outside facilities the program drives, handed in so tests can use fakes.
struct Facilities {
  Toolkit& toolkit;
  std::shared_ptr<Mouse> mouse;
  std::shared_ptr<KeyHook> key_hook;
  std::shared_ptr<PreciseWait> wait;
  RandomDraw draw = system_random_draw();
  ThreadLauncher launch_thread = standard_thread_launcher();
};

// "{x}, {y}", as a recorded target is shown.
std::string target_label(ScreenPos pos);

// What the status line and the target labels show before anything happened.
inline constexpr const char* idle_status = "状态：空闲";
inline constexpr const char* not_recorded = "未记录";
inline constexpr const char* emergency_stop_status = "已急停（移动到屏幕角落）。";

// Where the run control stands. Kept on the UI thread: a run counts as over
// only when its worker's last posted call has run there.
//
// `running` (TavoriApp's, the same flag as RunShared's) is not this phase: it
// is the worker's "keep going", read before each round. It goes up when the
// worker is launched and down on a stop request or at the worker's end, so it
// is false while counting down and already false while stopping.
enum class RunPhase { idle, counting_down, running, stopping };

class TavoriApp {
 public:
  TavoriApp(Window& root, Facilities facilities);
  ~TavoriApp();
  TavoriApp(const TavoriApp&) = delete;
  TavoriApp& operator=(const TavoriApp&) = delete;

  // What the user can do, from the window's buttons and the hotkeys.
  void capture_delete();
  void capture_confirm();
  void start();
  void stop();
  void test_once();
  void on_close();
  // Runs on the key hook's thread.
  void on_press(Key key);

 private:
  friend class testing::TavoriAppTestAccess;

  // The steps behind the actions.
  void _build_ui();
  void _start_hotkeys(std::shared_ptr<KeyHook> hook);
  void _status(const std::string& text);
  bool _check_ready();
  // The round works on nothing but what a worker shares, so the test round on
  // the UI thread and a run's worker take the very same steps.
  static ScreenPos _with_jitter(ScreenPos pos, long long jitter, const RandomDraw& draw);
  static void _move_and_click(RunShared& shared, ScreenPos target, double delay_before);
  static void _do_one_round(RunShared& shared);
  // A run's worker: it owns a share of `shared` and reaches the window only
  // through calls posted to the UI thread, so it may outlive the window.
  static void _run_worker(std::shared_ptr<RunShared> shared, TavoriApp* app);

  RunPhase phase() const { return phase_; }
  std::optional<ScreenPos> pos_delete() const;
  std::optional<ScreenPos> pos_confirm() const;

  std::shared_ptr<BoundText> bind_setting(Setting setting);
  std::shared_ptr<BoundText>& setting_var(Setting setting);
  void record_delete(ScreenPos pos);
  void record_confirm(ScreenPos pos);
  // The countdown, or nothing when a setting cannot be read (the user is told why).
  std::optional<long long> read_settings_for_run();
  void count_down(long long remaining, unsigned countdown);
  bool end_countdown_on_corner_visit();
  void launch_worker();
  void end_run(const std::string& final_status);
  void back_to_idle(const std::string& final_status);

  std::shared_ptr<RunShared> shared_;  // first: `running` below refers into it
  Toolkit& toolkit_;
  ThreadLauncher launch_thread_;
  RunPhase phase_ = RunPhase::idle;
  unsigned countdown_number_ = 0;  // which countdown a timer tick belongs to

  Window& root;
  std::atomic<bool>& running;  // the worker's "keep going" (see RunPhase)
  // The latest run's worker. Joined once it has posted its end, which is its
  // last act, so no thread of an ended run outlives it; left to run out on
  // its own when the window closes mid-run.
  std::thread worker_thread;
  std::shared_ptr<KeyHook> hotkey_listener;  // set once the hook has started
  std::shared_ptr<BoundText> delete_var;
  std::shared_ptr<BoundText> confirm_var;
  std::shared_ptr<BoundText> loop_count_var;
  std::shared_ptr<BoundText> step_delay_var;
  std::shared_ptr<BoundText> loop_delay_var;
  std::shared_ptr<BoundText> jitter_px_var;
  std::shared_ptr<BoundText> countdown_var;
  std::shared_ptr<BoundText> status_var;
};

}  // namespace tavori
