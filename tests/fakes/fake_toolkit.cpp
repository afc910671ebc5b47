#include "tests/fakes/fake_toolkit.h"

#include <algorithm>
#include <stdexcept>

#include "platform/shared/callback_guard.h"

namespace tavori::testing {

void FakePoster::post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return;
  }
  queue_.push_back(std::move(call));
  posted_.notify_all();
}

size_t FakePoster::run_pending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (const auto& call : batch) {
    run_guarded(call);
  }
  return batch.size();
}

void FakePoster::wait_for_post(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  posted_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

void FakePoster::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  queue_.clear();
}

FakeWindow::FakeWindow(std::function<void()> on_destroy) : on_destroy_(std::move(on_destroy)) {}

void FakeWindow::set_fixed_size(int w, int h) {
  width = w;
  height = h;
  resizable = false;
}

void FakeWindow::on_close_request(std::function<void()> handler) {
  close_handler_ = std::move(handler);
}

void FakeWindow::build(const LayoutNode& layout) {
  content = layout;
  built = true;
}

void FakeWindow::show_message(MessageKind kind, const std::string& dialog_title,
                              const std::string& text) {
  dialogs.push_back({kind, dialog_title, text});
  if (while_dialog_open) {
    while_dialog_open(dialogs.back());
  }
}

void FakeWindow::destroy() {
  destroyed = true;
  on_destroy_();
}

namespace {

const LayoutNode* find_node(const LayoutNode& node,
                            const std::function<bool(const LayoutNode&)>& match) {
  if (match(node)) {
    return &node;
  }
  for (const LayoutNode& child : node.children) {
    if (const LayoutNode* found = find_node(child, match)) {
      return found;
    }
  }
  return nullptr;
}

// The grid cell in the same row as a setting's caption, one column on.
const LayoutNode* grid_partner(const LayoutNode& node, const std::string& caption) {
  if (node.kind == NodeKind::grid) {
    for (const LayoutNode& cell : node.children) {
      if (cell.text != caption) {
        continue;
      }
      for (const LayoutNode& other : node.children) {
        if (other.grid_row == cell.grid_row && other.grid_column == cell.grid_column + 1) {
          return &other;
        }
      }
    }
  }
  for (const LayoutNode& child : node.children) {
    if (const LayoutNode* found = grid_partner(child, caption)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

const LayoutNode& FakeWindow::node_with_text(const std::string& text) const {
  const LayoutNode* node =
      find_node(content, [&](const LayoutNode& candidate) { return candidate.text == text; });
  if (!node) {
    throw std::logic_error("no widget shows \"" + text + "\"");
  }
  return *node;
}

BoundText& FakeWindow::spin_after(const std::string& setting_caption) const {
  const LayoutNode* spin = grid_partner(content, setting_caption);
  if (!spin || spin->kind != NodeKind::spin_box || !spin->bound) {
    throw std::logic_error("no spin box beside \"" + setting_caption + "\"");
  }
  return *spin->bound;
}

void FakeWindow::click(const std::string& button_caption) {
  const LayoutNode& button = node_with_text(button_caption);
  if (button.kind != NodeKind::button) {
    throw std::logic_error("\"" + button_caption + "\" is no button");
  }
  run_guarded(button.action);
}

void FakeWindow::type(const std::string& setting_caption, const std::string& text) {
  BoundText& field = spin_after(setting_caption);
  run_guarded([&] { field.set(text); });
}

void FakeWindow::request_close() {
  if (close_handler_) {
    run_guarded(close_handler_);
  }
}

FakeToolkit::FakeToolkit() : poster_(std::make_shared<FakePoster>()) {}

std::unique_ptr<Window> FakeToolkit::create_window() {
  auto window = std::make_unique<FakeWindow>([this] {
    loop_ended_ = true;
    timers_.clear();
    poster_->close();
  });
  window_ = window.get();
  return window;
}

void FakeToolkit::set_theme(Theme chosen) {
  theme = chosen;
}

void FakeToolkit::after(std::chrono::milliseconds delay, std::function<void()> call) {
  if (!loop_ended_) {
    timers_.push_back({now_ + delay, next_order_++, std::move(call)});
  }
}

void FakeToolkit::run() {
  while (!loop_ended_) {
    pump();
    if (!loop_ended_) {
      poster_->wait_for_post(std::chrono::milliseconds(10));
    }
  }
}

size_t FakeToolkit::pump() {
  size_t ran = 0;
  while (const size_t batch = poster_->run_pending()) {
    ran += batch;
  }
  return ran;
}

bool FakeToolkit::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (true) {
    pump();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    poster_->wait_for_post(std::chrono::milliseconds(5));
  }
}

void FakeToolkit::advance(std::chrono::milliseconds by) {
  const auto until = now_ + by;
  while (true) {
    pump();
    auto next =
        std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
          return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
    if (next == timers_.end() || next->due > until) {
      break;
    }
    now_ = next->due;
    auto call = std::move(next->call);
    timers_.erase(next);
    run_guarded(call);
  }
  now_ = until;
  pump();
}

}  // namespace tavori::testing
