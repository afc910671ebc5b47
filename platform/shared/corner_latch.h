#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include "platform/shared/desktop_corners.h"
#include "platform/vocabulary/screen_pos.h"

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

  // Taken just before a backend asks the system where the pointer is: a
  // reading answered while one of the program's own clicks was on its way
  // may still show the pointer where the click before put it, and one asked
  // for before this watch started speaks of an earlier one.
  struct ReadingStart {
    std::uint64_t clicks_admitted;
    std::uint64_t watch;
  };
  ReadingStart reading_starts() const;

  // A pointer position seen on the desktop `monitors` make up now, read since
  // `start`; without one, read just now.
  void observe(ScreenPos pointer, std::span<const MonitorRect> monitors);
  void observe(ScreenPos pointer, std::span<const MonitorRect> monitors, ReadingStart start);

  // Just before a click at `target` goes out: throws FailSafeError after a
  // visit, OffScreenError when `target` lies on none of `monitors`; otherwise
  // takes `target` as the program's own position from now on.
  void admit_click(ScreenPos target, std::span<const MonitorRect> monitors);

 private:
  struct OwnPosition {
    std::uint64_t click;
    ScreenPos pos;
  };
  bool is_own(ScreenPos pointer, ReadingStart start) const;

  mutable std::mutex mutex_;
  bool enabled_ = false;
  bool watching_ = false;
  bool visited_ = false;
  std::uint64_t watches_started_ = 0;
  std::uint64_t clicks_admitted_ = 0;
  std::deque<OwnPosition> recent_own_positions_;  // newest last
};

}  // namespace tavori
