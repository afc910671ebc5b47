#include "platform/shared/corner_latch.h"

#include "platform/mouse.h"

namespace tavori {

void CornerLatch::enable() {
  const std::lock_guard lock(mutex_);
  enabled_ = true;
}

void CornerLatch::start_watching() {
  const std::lock_guard lock(mutex_);
  watching_ = true;
  visited_ = false;
  ++watches_started_;
}

// A visit stays remembered after the watch: the run it ended may still be
// on its way to its next click.
void CornerLatch::stop_watching() {
  const std::lock_guard lock(mutex_);
  watching_ = false;
}

bool CornerLatch::watching() const {
  const std::lock_guard lock(mutex_);
  return watching_;
}

bool CornerLatch::visited() const {
  const std::lock_guard lock(mutex_);
  return visited_;
}

CornerLatch::ReadingStart CornerLatch::reading_starts() const {
  const std::lock_guard lock(mutex_);
  return {clicks_admitted_, watches_started_};
}

void CornerLatch::observe(ScreenPos pointer, std::span<const MonitorRect> monitors) {
  observe(pointer, monitors, reading_starts());
}

void CornerLatch::observe(ScreenPos pointer, std::span<const MonitorRect> monitors,
                          ReadingStart start) {
  const std::lock_guard lock(mutex_);
  if (!enabled_ || !watching_ || visited_ || start.watch != watches_started_ ||
      is_own(pointer, start)) {
    return;
  }
  visited_ = is_outer_corner(pointer, monitors);
}

// Where the click current when the reading started put the pointer, or any
// click admitted since: the reading may show either.
bool CornerLatch::is_own(ScreenPos pointer, ReadingStart start) const {
  for (const OwnPosition& own : recent_own_positions_) {
    if (own.click >= start.clicks_admitted && own.pos == pointer) {
      return true;
    }
  }
  return false;
}

void CornerLatch::admit_click(ScreenPos target, std::span<const MonitorRect> monitors) {
  const std::lock_guard lock(mutex_);
  if (visited_) {
    throw FailSafeError();
  }
  if (!on_a_monitor(target, monitors)) {
    throw OffScreenError(target);
  }
  ++clicks_admitted_;
  recent_own_positions_.push_back({clicks_admitted_, target});
  // A reading older than a few clicks is long answered.
  if (recent_own_positions_.size() > 8) {
    recent_own_positions_.pop_front();
  }
}

}  // namespace tavori
