#pragma once

#include <QApplication>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "platform/qt/event_loop.h"
#include "platform/qt/ui_poster.h"
#include "platform/toolkit.h"
#include "platform/x11/single_instance.h"

namespace tavori::qt {

class Toolkit final : public tavori::Toolkit {
 public:
  // The display must have been checked: Qt aborts the process without one.
  Toolkit(int& argc, char** argv);
  ~Toolkit() override;

  std::unique_ptr<Window> create_window() override;
  void set_theme(Theme theme) override;
  std::shared_ptr<Poster> poster() override;
  void after(std::chrono::milliseconds delay, std::function<void()> call) override;
  // The toolkit serves one run; posting ends with it.
  void run() override;
  InstanceClaim take_single_instance() override;

 private:
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<QObject> ui_context_;  // posted calls and timers run in its name
  std::shared_ptr<UiPoster> poster_;
  std::shared_ptr<EventLoop> loop_;
  std::unique_ptr<x11::SingleInstance> instance_;    // held for the program's life
  std::unique_ptr<QSocketNotifier> instance_watch_;  // serves its connection

  void announce_main_window();
  void serve_single_instance();
};

}  // namespace tavori::qt
