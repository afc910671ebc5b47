#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace tavori::qt {

// What the toolkit and its windows share about the one run of the event loop.
// UI thread only.
class EventLoop {
 public:
  void add_window(QWidget* root) { windows_.emplace_back(root); }

  // Shows the windows and runs until end() is called; returns at once when
  // end() came first.
  void run();

  // Ends a running loop, or the next run() before it starts.
  void end();

  // Before the application goes: no widget may outlive it.
  void delete_windows();

 private:
  std::vector<QPointer<QWidget>> windows_;
  bool ended_ = false;
};

}  // namespace tavori::qt
