#include <cstdio>
#include <exception>

#include "app/tavori_app.h"

namespace tavori {

void TavoriApp::_start_hotkeys() {
  try {
    key_hook_->start([this](Key key) { on_press(key); });
    hotkey_listener = key_hook_;
  } catch (const std::exception& error) {
    // The buttons still work; the window's hint covers keys that never arrive.
    std::fprintf(stderr, "tavori: 全局热键不可用：%s\n", error.what());
  }
}

void TavoriApp::on_press(Key key) {
  try {
    switch (key) {
      case Key::f6: {
        // Where the pointer is at the press, not when the UI thread gets to it.
        const ScreenPos pos = shared_->mouse->position();
        shared_->poster->post([this, pos] { record_delete(pos); });
        break;
      }
      case Key::f7: {
        const ScreenPos pos = shared_->mouse->position();
        shared_->poster->post([this, pos] { record_confirm(pos); });
        break;
      }
      case Key::f8:
        shared_->poster->post([this] { start(); });
        break;
      case Key::f9:
        shared_->poster->post([this] { stop(); });
        break;
      case Key::other:
        break;
    }
  } catch (...) {
    // A failing key must never take the hook down with it.
  }
}

}  // namespace tavori
