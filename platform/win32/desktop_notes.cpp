#include "platform/win32/desktop_notes.h"

namespace tavori::win32 {

void DesktopNotes::deliver_through(std::shared_ptr<Poster> poster) {
  const std::lock_guard lock(mutex_);
  poster_ = std::move(poster);
}

void DesktopNotes::show_with(std::function<void(const std::string&)> show) {
  *show_ = std::move(show);
}

// The show is looked up when the call runs on the UI thread, which is the
// only thread that sets it.
void DesktopNotes::tell(const std::string& note) {
  std::shared_ptr<Poster> poster;
  {
    const std::lock_guard lock(mutex_);
    poster = poster_;
  }
  if (poster) {
    poster->post([show = show_, note] {
      if (*show) {
        (*show)(note);
      }
    });
  }
}

}  // namespace tavori::win32
