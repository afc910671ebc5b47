#include "platform/qt/x11_link.h"

#include <QGuiApplication>

#include "platform/toolkit.h"

namespace tavori::qt {

bool X11Link::take_single_instance() {
  instance_ = x11::InstanceSelection::take();
  if (!instance_) {
    x11::bring_running_instance_forward(first_window_patience);
    return false;
  }
  return true;
}

// Only an X11 window has an id later starts can use; on another Qt platform
// they just end.
void X11Link::window_shown(QWidget& window) {
  if (instance_ && QGuiApplication::platformName() == "xcb") {
    instance_->announce_window(window.winId());
  }
}

void X11Link::start(std::function<void(const std::string&)> show_note) {
  if (!note_.empty()) {
    show_note(note_);
  }
}

}  // namespace tavori::qt
