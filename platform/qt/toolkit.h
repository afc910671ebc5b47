#pragma once

#include <QApplication>
#include <QObject>
#include <memory>

#include "platform/qt/desktop_link.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/ui_poster.h"
#include "platform/toolkit.h"

namespace tavori::qt {

class Toolkit final : public tavori::Toolkit {
 public:
  // The display must have been checked: Qt aborts the process without one.
  Toolkit(int& argc, char** argv, std::unique_ptr<DesktopLink> link);
  ~Toolkit() override;

  std::unique_ptr<Window> create_window() override;
  void set_theme(Theme theme) override;
  std::shared_ptr<Poster> poster() override;
  void after(std::chrono::milliseconds delay, std::function<void()> call) override;
  // The toolkit serves one run; posting ends with it.
  void run() override;
  InstanceClaim take_single_instance() override;
  std::string hotkey_remedy() const override;
  void on_desktop_note(std::function<void(const std::string&)> show) override;

 private:
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<QObject> ui_context_;  // posted calls and timers run in its name
  std::shared_ptr<UiPoster> poster_;
  std::shared_ptr<EventLoop> loop_;
  std::unique_ptr<DesktopLink> link_;
  std::function<void(const std::string&)> show_note_;

  void window_shown();
};

}  // namespace tavori::qt
