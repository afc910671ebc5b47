#pragma once

#include <QSocketNotifier>
#include <memory>
#include <string>

#include "platform/qt/desktop_link.h"
#include "platform/x11/single_instance.h"

namespace tavori::linux_backends {

// The toolkit beside the X11 backend: one copy per X display through the
// single-instance selection, whose later starts are answered while the window
// is up, and an optional note shown once the window is up.
class X11Link final : public qt::DesktopLink {
 public:
  explicit X11Link(std::string note = {}) : note_(std::move(note)) {}

  InstanceClaim take_single_instance() override;
  void window_shown(QWidget& window) override;
  void start(std::function<void(const std::string&)> show_note) override;

 private:
  std::string note_;
  std::unique_ptr<x11::SingleInstance> instance_;    // held for the program's life
  std::unique_ptr<QSocketNotifier> instance_watch_;  // serves its connection

  void serve_single_instance();
};

}  // namespace tavori::linux_backends
