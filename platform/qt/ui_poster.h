#pragma once

#include <QObject>
#include <functional>
#include <mutex>

#include "platform/toolkit.h"

namespace tavori::qt {

// Queues calls to an object that lives on the UI thread; Qt delivers posted
// events to one receiver in the order they were posted, whichever thread
// posted them.
class UiPoster final : public Poster {
 public:
  explicit UiPoster(QObject* ui_receiver) : receiver_(ui_receiver) {}

  void post(std::function<void()> call) override;

  // From now on posting does nothing. Called before the receiver or the
  // QApplication goes, so no post can reach either after that.
  void close();

 private:
  std::mutex mutex_;
  QObject* receiver_;  // null once closed
};

}  // namespace tavori::qt
