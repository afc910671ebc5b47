#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "platform/toolkit.h"

namespace tavori::qt {

// What the Qt toolkit leaves to the desktop backend it runs beside: keeping
// one copy of the program per session, and notes for the status line.
class DesktopLink {
 public:
  virtual ~DesktopLink() = default;
  // Makes this copy the session's only one, or says what became of the
  // running copy (brought forward where the desktop allows it).
  virtual InstanceClaim take_single_instance() = 0;
  // The main window is on screen, so later starts can be pointed to it.
  virtual void window_shown(QWidget& window) { static_cast<void>(window); }
  // The event loop runs: the backend may begin its work and tell the user
  // about it through `show_note`, from the UI thread only.
  virtual void start(std::function<void(const std::string&)> show_note) {
    static_cast<void>(show_note);
  }
};

}  // namespace tavori::qt
