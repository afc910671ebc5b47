#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/toolkit.h"

namespace tavori::win32 {

// Notes from the backend's own threads (the key hook's) for the window's
// status line: told from any thread, shown on the UI thread.
class DesktopNotes {
 public:
  // Where notes go: `poster` reaches the UI thread. Set by the toolkit.
  void deliver_through(std::shared_ptr<Poster> poster);
  // UI thread only: what shows a note from now on.
  void show_with(std::function<void(const std::string&)> show);
  // Any thread. A note told before anyone shows notes is dropped.
  void tell(const std::string& note);

 private:
  std::mutex mutex_;
  std::shared_ptr<Poster> poster_;
  std::shared_ptr<std::function<void(const std::string&)>> show_ =
      std::make_shared<std::function<void(const std::string&)>>();
};

}  // namespace tavori::win32
