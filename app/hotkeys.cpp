#include <cstdio>
#include <exception>

#include "app/run_shared.h"
#include "app/tavori_app.h"
#include "platform/shared/stderr_note.h"

namespace tavori {

// Without the hook F6 to F9 are dead while the buttons still work; the user
// learns why from the status line, which nothing else has written yet.
void TavoriApp::_start_hotkeys(std::shared_ptr<KeyHook> hook) {
  try {
    hook->start([this](Key key) { on_press(key); });
  } catch (const std::exception& error) {
    const std::string reason = std::string("全局热键不可用：") + error.what();
    note_on_stderr(reason);
    _status(reason);
    return;
  }
  hotkey_listener = std::move(hook);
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
