#pragma once

#include <memory>
#include <string>

#include "platform/qt/desktop_link.h"
#include "platform/x11/instance_selection.h"

namespace tavori::qt {

// The toolkit beside the X11 backend: one copy per X screen through the
// instance selection, and an optional note shown once the window is up.
class X11Link final : public DesktopLink {
 public:
  explicit X11Link(std::string note = {}) : note_(std::move(note)) {}

  bool take_single_instance() override;
  void window_shown(QWidget& window) override;
  void start(std::function<void(const std::string&)> show_note) override;

 private:
  std::string note_;
  std::unique_ptr<x11::InstanceSelection> instance_;  // held for the program's life
};

}  // namespace tavori::qt
