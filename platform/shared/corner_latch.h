#pragma once

#include <mutex>
#include <optional>
#include <span>

#include "platform/mouse.h"
#include "platform/shared/desktop_corners.h"

namespace tavori {

// The emergency stop's memory, one rule for every backend's mouse. Each
// backend feeds it the pointer positions it sees while a watch is on; a
// position on an outer corner of the desktop that is not where the program's
// own last click put the pointer is a visit, kept until the next watch starts.
// Thread-safe: the backend's watching thread observes while a worker clicks.
class CornerLatch {
 public:
  void enable();
  void start_watching();
  void stop_watching();
  bool watching() const;
  bool visited() const;

  // A pointer position seen on the desktop `monitors` make up now.
  void observe(ScreenPos pointer, std::span<const MonitorRect> monitors);

  // Just before a click at `target` goes out: throws FailSafeError after a
  // visit, OffScreenError when `target` lies on none of `monitors`; otherwise
  // takes `target` as the program's own position from now on.
  void admit_click(ScreenPos target, std::span<const MonitorRect> monitors);

  // Where the program's own last click put the pointer, if it clicked yet.
  std::optional<ScreenPos> own_position() const;

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  bool watching_ = false;
  bool visited_ = false;
  std::optional<ScreenPos> own_position_;
};

}  // namespace tavori
