#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "app/run_shared.h"
#include "app/tavori_app.h"

namespace tavori::testing {

// The tests' one way into what TavoriApp keeps to itself: its phase, its
// fields and the round's steps. Nothing in the program uses it.
class TavoriAppTestAccess {
 public:
  explicit TavoriAppTestAccess(TavoriApp& app) : app_(&app) {}

  RunPhase phase() const { return app_->phase(); }
  bool running() const { return app_->running; }
  // Whether a worker is held that nobody has joined yet.
  bool worker_held() const { return app_->worker_thread.joinable(); }
  std::shared_ptr<KeyHook> hotkey_listener() const { return app_->hotkey_listener; }
  std::optional<ScreenPos> pos_delete() const { return app_->pos_delete(); }
  std::optional<ScreenPos> pos_confirm() const { return app_->pos_confirm(); }

  std::shared_ptr<BoundText> status_var() const { return app_->status_var; }
  std::shared_ptr<BoundText> delete_var() const { return app_->delete_var; }
  std::shared_ptr<BoundText> confirm_var() const { return app_->confirm_var; }
  std::shared_ptr<BoundText> setting_var(Setting setting) const {
    return app_->setting_var(setting);
  }

  void do_one_round() const { TavoriApp::_do_one_round(*app_->shared_); }
  ScreenPos with_jitter(ScreenPos pos, long long jitter) const {
    return TavoriApp::_with_jitter(pos, jitter, app_->shared_->draw);
  }
  // A round on shared state alone, with no window: what a worker does.
  static void do_one_round(RunShared& shared) { TavoriApp::_do_one_round(shared); }

 private:
  TavoriApp* app_;
};

}  // namespace tavori::testing

// GoogleTest finds a printer by argument-dependent lookup: in RunPhase's namespace.
namespace tavori {

inline void PrintTo(RunPhase phase, std::ostream* out) {
  constexpr const char* names[] = {"idle", "counting_down", "running", "stopping"};
  *out << names[static_cast<int>(phase)];
}

}  // namespace tavori
