#include <exception>

#include "app/run_shared.h"
#include "app/tavori_app.h"

#ifndef TAVORI_PUBLISHER_URL
#error "the build names the publisher's web address"
#endif

namespace tavori {

TavoriApp::TavoriApp(Window& root_window, Facilities facilities)
    : shared_(std::make_shared<RunShared>()),
      toolkit_(facilities.toolkit),
      launch_thread_(std::move(facilities.launch_thread)),
      root(root_window),
      running(shared_->running) {
  shared_->mouse = std::move(facilities.mouse);
  shared_->wait = std::move(facilities.wait);
  shared_->poster = toolkit_.poster();
  shared_->draw = std::move(facilities.draw);

  root.set_title(std::string("Tavori  ") + TAVORI_PUBLISHER_URL);
  root.set_fixed_size(520, 470);

  delete_var = std::make_shared<BoundText>(not_recorded);
  confirm_var = std::make_shared<BoundText>(not_recorded);
  for (Setting setting : all_settings) {
    setting_var(setting) = bind_setting(setting);
  }

  _build_ui();
  _start_hotkeys(std::move(facilities.key_hook));
  toolkit_.on_desktop_note([this](const std::string& note) { _status(note); });
  root.on_close_request([this] { on_close(); });
}

// Closing never waits for a worker still in its round: it holds a share of
// everything it touches and runs out on its own.
TavoriApp::~TavoriApp() {
  if (worker_thread.joinable()) {
    worker_thread.detach();
  }
}

// Every edit of a field reaches the store at once, so a worker reading a
// setting sees the text of that moment.
std::shared_ptr<BoundText> TavoriApp::bind_setting(Setting setting) {
  auto var = std::make_shared<BoundText>(setting_info(setting).default_text);
  // Weak: the window may keep the text longer than the program keeps the store.
  var->observe([weak = std::weak_ptr(shared_), setting](const std::string& text) {
    if (const auto shared = weak.lock()) {
      shared->store.set_text(setting, text);
    }
  });
  return var;
}

std::shared_ptr<BoundText>& TavoriApp::setting_var(Setting setting) {
  switch (setting) {
    case Setting::loop_count:
      return loop_count_var;
    case Setting::step_delay:
      return step_delay_var;
    case Setting::loop_delay:
      return loop_delay_var;
    case Setting::jitter_px:
      return jitter_px_var;
    case Setting::countdown:
      break;
  }
  return countdown_var;
}

void TavoriApp::_status(const std::string& text) {
  status_var->set(text);
}

void TavoriApp::on_close() {
  stop();
  if (hotkey_listener) {
    try {
      hotkey_listener->stop();
    } catch (...) {
      // The window closes all the same; the process ends right after.
    }
  }
  root.destroy();
}

}  // namespace tavori
