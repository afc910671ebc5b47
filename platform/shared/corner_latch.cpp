#include "platform/shared/corner_latch.h"

namespace tavori {

void CornerLatch::enable() {
  const std::lock_guard lock(mutex_);
  enabled_ = true;
}

void CornerLatch::start_watching() {
  const std::lock_guard lock(mutex_);
  watching_ = true;
  visited_ = false;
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

void CornerLatch::observe(ScreenPos pointer, std::span<const MonitorRect> monitors) {
  const std::lock_guard lock(mutex_);
  if (!enabled_ || !watching_ || visited_ || pointer == own_position_) {
    return;
  }
  visited_ = is_outer_corner(pointer, monitors);
}

void CornerLatch::admit_click(ScreenPos target, std::span<const MonitorRect> monitors) {
  const std::lock_guard lock(mutex_);
  if (visited_) {
    throw FailSafeError();
  }
  if (!on_a_monitor(target, monitors)) {
    throw OffScreenError(target);
  }
  own_position_ = target;
}

std::optional<ScreenPos> CornerLatch::own_position() const {
  const std::lock_guard lock(mutex_);
  return own_position_;
}

}  // namespace tavori
