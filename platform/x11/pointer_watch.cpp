#include "platform/x11/pointer_watch.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/shared/stderr_note.h"
#include "platform/x11/pointer_query.h"
#include "platform/x11/xinput.h"

namespace tavori::x11 {
namespace {

// More own motions in flight than this means their events stopped coming;
// the oldest are forgotten rather than kept for ever.
constexpr std::size_t most_own_motions_in_flight = 64;

void select_raw_motion(Display* display, bool wanted) {
  unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (wanted) {
    XISetMask(mask_bits, XI_RawMotion);
  }
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof mask_bits), mask_bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XFlush(display);
}

// The first event number of RandR's, or -1 without RandR. Its change
// notices come to a client that asked for them.
int follow_randr_changes(Display* display) {
  int event_base = 0;
  int error_base = 0;
  if (XRRQueryExtension(display, &event_base, &error_base) == 0) {
    return -1;
  }
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  return event_base;
}

// x and y of a raw motion that carries both: an absolute XTest motion carries
// the very coordinates it was sent with; a relative device's carries deltas.
std::optional<ScreenPos> raw_coordinates(const XIRawEvent& raw) {
  if (raw.valuators.mask_len == 0 || !XIMaskIsSet(raw.valuators.mask, 0) ||
      !XIMaskIsSet(raw.valuators.mask, 1)) {
    return std::nullopt;
  }
  // Values stand in the order of the set bits: axes 0 and 1 come first.
  return ScreenPos{static_cast<int>(raw.raw_values[0]), static_cast<int>(raw.raw_values[1])};
}

}  // namespace

PointerWatch::PointerWatch(CornerLatch& latch)
    : latch_(latch),
      display_(open_display("监视鼠标位置")),
      layout_(display_.get()),
      xinput_opcode_(xinput_2_1_opcode(display_.get())),
      randr_event_base_(follow_randr_changes(display_.get())) {
  read_monitors();
  XSync(display_.get(), False);
  try {
    thread_ = std::thread([this] { listen(); });
  } catch (const std::system_error&) {
    throw std::runtime_error("无法启动鼠标位置监视线程。");
  }
}

PointerWatch::~PointerWatch() {
  stopping_ = true;
  wake_.raise();
  thread_.join();
}

void PointerWatch::start() {
  {
    const std::lock_guard lock(mutex_);
    own_motions_.clear();
  }
  ++movements_;  // where the pointer stands now counts: read it before a click
  ++starts_;
  wanted_ = true;
  wake_.raise();
}

void PointerWatch::stop() {
  wanted_ = false;
  wake_.raise();
}

// Only while motion is asked for: without a watch no event comes to take
// the entry back.
void PointerWatch::expect_own_motion(ScreenPos target) {
  if (!xinput_opcode_ || !wanted_) {
    return;
  }
  const std::lock_guard lock(mutex_);
  if (own_motions_.size() == most_own_motions_in_flight) {
    own_motions_.pop_front();
  }
  own_motions_.push_back(target);
}

// Without XInput2 nothing reports the user's hand: every click reads first.
bool PointerWatch::needs_reading() const {
  return !xinput_opcode_ || movements_ != read_up_to_;
}

void PointerWatch::settle_unread_movement(const std::function<ScreenPos()>& read) {
  if (!latch_.watching() || !needs_reading()) {
    return;
  }
  const std::uint64_t mark = movements_;
  const CornerLatch::ReadingStart start = latch_.reading_starts();
  latch_.observe(read(), monitors(), start);
  reading_taken(mark);
}

void PointerWatch::reading_taken(std::uint64_t mark) {
  std::uint64_t settled = read_up_to_;
  while (settled < mark && !read_up_to_.compare_exchange_weak(settled, mark)) {
  }
}

std::vector<MonitorRect> PointerWatch::monitors() const {
  const std::lock_guard lock(mutex_);
  return monitors_;
}

void PointerWatch::listen() {
  pollfd watched[2] = {{ConnectionNumber(display_.get()), POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
  while (!stopping_) {
    wake_.clear();
    apply_wanted_selection();
    // Xlib may already hold events read along with an earlier reply; poll()
    // would not see those.
    handle_pending_events();
    if (stopping_) {
      return;
    }
    if (poll(watched, 2, -1) < 0 && errno != EINTR) {
      note_on_stderr("鼠标位置监视意外停止，角落急停改为在每次点击前检查。");
      xinput_opcode_.reset();
      return;
    }
  }
}

// At a watch's start the layout is read again (RandR need not announce a
// monitor set by hand) and the pointer's place is read once. Starts are
// counted, so a stop and a start that come before the thread wakes still
// get their reading.
void PointerWatch::apply_wanted_selection() {
  if (!xinput_opcode_) {
    return;
  }
  const std::uint64_t starts = starts_;
  const bool wanted = wanted_;
  if (wanted != selected_) {
    select_raw_motion(display_.get(), wanted);
    selected_ = wanted;
  }
  if (wanted && starts != starts_handled_) {
    starts_handled_ = starts;
    read_monitors();
    take_reading();
  }
}

// A reading's round trip can bring events in along with its reply, where
// poll() would not see them: look again until none is left.
void PointerWatch::handle_pending_events() {
  while (!stopping_ && XPending(display_.get()) > 0) {
    handle_queued_events();
  }
}

void PointerWatch::handle_queued_events() {
  Display* display = display_.get();
  bool moved = false;
  bool layout_changed = false;
  while (!stopping_ && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (randr_event_base_ >= 0 && event.type >= randr_event_base_ &&
        event.type < randr_event_base_ + RRNumberEvents) {
      XRRUpdateConfiguration(&event);
      layout_changed = true;
      continue;
    }
    moved = is_users_motion(event) || moved;
  }
  if (layout_changed) {
    read_monitors();
  }
  if (moved && selected_) {
    ++movements_;
    take_reading();
  }
}

bool PointerWatch::is_users_motion(const XEvent& event) {
  XGenericEventCookie cookie = event.xcookie;
  if (!xinput_opcode_ || cookie.type != GenericEvent || cookie.extension != *xinput_opcode_ ||
      cookie.evtype != XI_RawMotion || XGetEventData(display_.get(), &cookie) == 0) {
    return false;
  }
  const std::optional<ScreenPos> carried = raw_coordinates(*static_cast<XIRawEvent*>(cookie.data));
  XFreeEventData(display_.get(), &cookie);
  const std::lock_guard lock(mutex_);
  for (auto own = own_motions_.begin(); own != own_motions_.end(); ++own) {
    if (carried == *own) {
      own_motions_.erase(own_motions_.begin(), own + 1);  // older ones will not come
      return false;
    }
  }
  return true;
}

void PointerWatch::read_monitors() {
  std::vector<MonitorRect> monitors = layout_.read();
  const std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void PointerWatch::take_reading() {
  const std::uint64_t mark = movements_;
  const CornerLatch::ReadingStart start = latch_.reading_starts();
  latch_.observe(query_pointer(display_.get()), monitors(), start);
  reading_taken(mark);
}

}  // namespace tavori::x11
