#include "platform/portal/state.h"

#include "platform/shared/callback_guard.h"

#include <stdexcept>
#include <vector>

namespace tavori::portal {

void State::grant(QString session_handle, std::vector<CastStream> streams,
                  std::unique_ptr<CursorStream> cursor, std::shared_ptr<EiPointer> ei) {
  const std::lock_guard lock(mutex_);
  if (!ended_.empty()) {
    return;
  }
  granted_ = true;
  session_ = std::move(session_handle);
  streams_ = std::move(streams);
  cursor_ = std::move(cursor);
  ei_ = std::move(ei);
  if (cursor_) {
    cursor_->follow([this](ScreenPos in_stream) { observe_pointer(in_stream); });
  }
}

void State::feed_corner_latch(const std::shared_ptr<CornerLatch>& latch) {
  const std::lock_guard lock(mutex_);
  std::erase_if(latches_, [](const std::weak_ptr<CornerLatch>& fed) { return fed.expired(); });
  latches_.push_back(latch);
}

void State::observe_pointer(ScreenPos in_stream) {
  std::optional<ScreenPos> pointer;
  std::vector<std::shared_ptr<CornerLatch>> latches;
  {
    const std::lock_guard lock(mutex_);
    if (streams_.empty()) {
      return;
    }
    pointer = on_desktop(in_stream);
    for (const std::weak_ptr<CornerLatch>& fed : latches_) {
      if (std::shared_ptr<CornerLatch> latch = fed.lock()) {
        latches.push_back(std::move(latch));
      }
    }
  }
  for (const std::shared_ptr<CornerLatch>& latch : latches) {
    observe_on_desktop(*latch, *pointer);
  }
}

// The cursor's metadata comes in the pixels of the stream it is read from,
// the first one.
ScreenPos State::on_desktop(ScreenPos in_stream) const {
  const MonitorRect& area = streams_.front().area;
  return {area.x + in_stream.x, area.y + in_stream.y};
}

// The cast shows a frame some time after the pointer moved: one that comes
// while the program's own click is on its way may still show the pointer
// where the click before put it, which is no push of the user's either.
void State::observe_on_desktop(CornerLatch& latch, ScreenPos pointer) const {
  CornerLatch::ReadingStart start = latch.reading_starts();
  if (start.clicks_admitted > 0) {
    --start.clicks_admitted;
  }
  latch.observe(pointer, monitors(), start);
}

void State::end(const std::string& reason) {
  std::unique_ptr<CursorStream> cursor;
  std::shared_ptr<EiPointer> ei;
  {
    const std::lock_guard lock(mutex_);
    if (ended_.empty()) {
      ended_ = reason;
    }
    cursor = std::move(cursor_);
    ei = std::move(ei_);
  }
  // Destroyed outside the lock: the stream's thread may be waiting to report
  // a loss, and a worker may be inside a libei call (it holds its own share).
}

QString State::session_for_input() const {
  const std::lock_guard lock(mutex_);
  if (!ended_.empty()) {
    throw std::runtime_error(ended_);
  }
  if (!granted_) {
    throw std::runtime_error("桌面尚未允许 Tavori 控制鼠标，请先在桌面的对话框中允许。");
  }
  return session_;
}

std::optional<ScreenPos> State::pointer() const {
  const std::lock_guard lock(mutex_);
  if (!cursor_ || streams_.empty()) {
    return std::nullopt;
  }
  const std::optional<ScreenPos> local = cursor_->latest();
  if (!local) {
    return std::nullopt;
  }
  return on_desktop(*local);
}

bool State::casts_pointer() const {
  const std::lock_guard lock(mutex_);
  return cursor_ != nullptr;
}

std::shared_ptr<EiPointer> State::ei_pointer() const {
  const std::lock_guard lock(mutex_);
  return ei_;
}

std::vector<MonitorRect> State::monitors() const {
  const std::lock_guard lock(mutex_);
  std::vector<MonitorRect> areas;
  for (const CastStream& stream : streams_) {
    areas.push_back(stream.area);
  }
  return areas;
}

std::optional<std::pair<std::uint32_t, ScreenPos>> State::stream_at(ScreenPos point) const {
  const std::lock_guard lock(mutex_);
  for (const CastStream& stream : streams_) {
    const MonitorRect& a = stream.area;
    if (point.x >= a.x && point.y >= a.y && point.x < a.x + a.width && point.y < a.y + a.height) {
      return std::pair{stream.node, ScreenPos{point.x - a.x, point.y - a.y}};
    }
  }
  return std::nullopt;
}

void State::listen(std::function<void(Key)> on_press) {
  const std::lock_guard lock(mutex_);
  if (on_press_) {
    throw std::runtime_error("全局热键监听已经在运行。");
  }
  on_press_ = std::move(on_press);
}

void State::stop_listening() {
  const std::lock_guard delivery(delivering_);
  const std::lock_guard lock(mutex_);
  on_press_ = nullptr;
}

void State::press(Key key) const {
  const std::lock_guard delivery(delivering_);
  std::function<void(Key)> on_press;
  {
    const std::lock_guard lock(mutex_);
    on_press = on_press_;
  }
  if (on_press) {
    run_guarded([&] { on_press(key); });
  }
}

}  // namespace tavori::portal
