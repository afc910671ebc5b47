#include "platform/qt/ui_poster.h"

#include <QMetaObject>

#include "platform/shared/callback_guard.h"

namespace tavori::qt {

void UiPoster::post(std::function<void()> call) {
  // The lock covers the queueing itself, so close() cannot slip in between
  // the check and the use of the receiver.
  const std::lock_guard lock(mutex_);
  if (receiver_ == nullptr) {
    return;
  }
  QMetaObject::invokeMethod(
      receiver_, [call = std::move(call)] { run_guarded(call); }, Qt::QueuedConnection);
}

void UiPoster::close() {
  const std::lock_guard lock(mutex_);
  receiver_ = nullptr;
}

}  // namespace tavori::qt
