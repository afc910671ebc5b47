#include "platform/linux_backends/x11_link.h"

#include <QGuiApplication>

#include "platform/shared/callback_guard.h"

namespace tavori::linux_backends {

InstanceClaim X11Link::take_single_instance() {
  // A holder that ends while this start looks at it frees the place: try
  // again, a few times, rather than end with no copy running.
  constexpr int attempts = 3;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    instance_ = x11::SingleInstance::take();
    if (instance_) {
      serve_single_instance();
      return InstanceClaim::this_copy;
    }
    switch (x11::bring_running_instance_forward(first_window_patience)) {
      case x11::ForwardOutcome::brought_forward:
        return InstanceClaim::other_brought_forward;
      case x11::ForwardOutcome::not_answering:
        return InstanceClaim::other_not_answering;
      case x11::ForwardOutcome::nobody_holds:
        break;
    }
  }
  return InstanceClaim::other_not_answering;
}

// The selection's connection is read on the UI thread whenever it has
// something, so a later start's question is answered while the window is.
void X11Link::serve_single_instance() {
  instance_watch_ =
      std::make_unique<QSocketNotifier>(instance_->connection_number(), QSocketNotifier::Read);
  QObject::connect(instance_watch_.get(), &QSocketNotifier::activated, instance_watch_.get(),
                   [this] { run_guarded([this] { instance_->serve(); }); });
}

// Later starts bring this window forward. Only an X11 window has an id they
// can use; on another Qt platform they just end.
void X11Link::window_shown(QWidget& window) {
  if (instance_ && QGuiApplication::platformName() == "xcb") {
    instance_->announce_window(window.winId());
    // Xlib may have read a question into its queue while it waited on a
    // reply, where the notifier does not see it.
    instance_->serve();
  }
}

void X11Link::start(std::function<void(const std::string&)> show_note) {
  if (!note_.empty()) {
    show_note(note_);
  }
}

}  // namespace tavori::linux_backends
