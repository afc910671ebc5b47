#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit.h"

namespace tavori::testing {

struct ShownDialog {
  MessageKind kind;
  std::string title;
  std::string text;
};

// Queues posted calls until the test pumps them on its own thread, which
// plays the UI thread.
class FakePoster final : public Poster {
 public:
  void post(std::function<void()> call) override;
  // Runs what is queued now, in order; returns how many ran.
  size_t run_pending();
  // Waits up to `timeout` for something to be posted.
  void wait_for_post(std::chrono::milliseconds timeout);
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
};

// Keeps the layout description for inspection, lets the test click buttons
// and type into spin boxes, and records dialogs instead of showing them.
class FakeWindow final : public Window {
 public:
  explicit FakeWindow(std::function<void()> on_destroy);

  void set_title(const std::string& text) override { title = text; }
  void set_fixed_size(int w, int h) override;
  void on_close_request(std::function<void()> handler) override;
  void build(const LayoutNode& layout) override;
  void repaint_now() override { ++repaints; }
  void show_message(MessageKind kind, const std::string& title, const std::string& text) override;
  void destroy() override;

  // The test's hands.
  void click(const std::string& button_caption);
  void type(const std::string& setting_caption, const std::string& text);
  void request_close();
  const LayoutNode& node_with_text(const std::string& text) const;
  BoundText& spin_after(const std::string& setting_caption) const;

  std::string title;
  int width = 0;
  int height = 0;
  bool resizable = true;
  bool built = false;
  bool destroyed = false;
  int repaints = 0;
  LayoutNode content;
  std::vector<ShownDialog> dialogs;
  // Runs while a dialog is "open", before show_message returns.
  std::function<void(const ShownDialog&)> while_dialog_open;

 private:
  std::function<void()> close_handler_;
  std::function<void()> on_destroy_;
};

class FakeToolkit final : public Toolkit {
 public:
  FakeToolkit();

  std::unique_ptr<Window> create_window() override;
  void set_theme(Theme theme) override;
  std::shared_ptr<Poster> poster() override { return poster_; }
  void after(std::chrono::milliseconds delay, std::function<void()> call) override;
  void run() override;
  // Core tests run one app per toolkit; no other copy to defer to.
  InstanceClaim take_single_instance() override { return InstanceClaim::this_copy; }
  std::string hotkey_remedy() const override { return remedy; }
  void on_desktop_note(std::function<void(const std::string&)> show) override {
    desktop_note = std::move(show);
  }

  FakeWindow& window() const { return *window_; }
  // Runs posted calls until none are left; returns how many ran.
  size_t pump();
  // Pumps until `done` holds, waiting for posts from other threads.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Moves the fake clock on, firing due timers in order and pumping between.
  void advance(std::chrono::milliseconds by);
  size_t pending_timers() const { return timers_.size(); }
  std::chrono::milliseconds now() const { return now_; }

  std::optional<Theme> theme;
  // The hint's last line, as this fake desktop would advise it.
  std::string remedy = "若热键失效，请检查测试桌面。";
  // What the program gave for the backend's notes; tests call it as the UI thread.
  std::function<void(const std::string&)> desktop_note;

 private:
  struct Timer {
    std::chrono::milliseconds due;
    unsigned long long order;
    std::function<void()> call;
  };

  std::shared_ptr<FakePoster> poster_;
  FakeWindow* window_ = nullptr;
  std::vector<Timer> timers_;
  std::chrono::milliseconds now_{0};
  unsigned long long next_order_ = 0;
  bool loop_ended_ = false;
};

}  // namespace tavori::testing
