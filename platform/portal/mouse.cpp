#include "platform/portal/mouse.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/portal/request.h"

namespace tavori::portal {

namespace {

// Long enough for a busy desktop, short enough that a run stuck on a desktop
// that stopped answering ends visibly.
constexpr int input_timeout_ms = 2000;
constexpr int linux_button_left = 0x110;  // BTN_LEFT
constexpr const char* no_position =
    "桌面不提供屏幕共享，Tavori 无法得知指针位置：不能记录坐标，也不能点击（角落急停无法生效）。";
constexpr std::chrono::milliseconds first_motion_settles{100};
// The cast showed the program's own click 9 to 48 ms after it returned on
// the tests' headless GNOME session, both cores of the machine busy; a cast
// still showing another place ten times that long after the click shows a
// move of the user's since.
constexpr std::chrono::milliseconds cast_lag_bound{500};

void notify(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      portal_service, portal_path, QStringLiteral("org.freedesktop.portal.RemoteDesktop"), method);
  call.setArguments(arguments);
  const QDBusMessage reply = portal_bus().call(call, QDBus::Block, input_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    throw std::runtime_error("桌面拒绝了鼠标操作（" + reply.errorMessage().toStdString() + "）。");
  }
}

}  // namespace

Mouse::Mouse(std::shared_ptr<State> state) : state_(std::move(state)) {
  state_->feed_corner_latch(latch_);
}

// The cast shows a move of the pointer a frame or more after it happened,
// so right after the program's own click it may still show the pointer
// where it was before. Until it has shown the click's target, a reading
// waits for it, for as long as the cast may lag; a cast that shows another
// place by then shows the user's move since the click.
ScreenPos Mouse::position() {
  static_cast<void>(state_->session_for_input());
  std::optional<OwnClick> click;
  {
    const std::lock_guard lock(own_click_mutex_);
    click = unconfirmed_click_;
  }
  ScreenPos seen = seen_pointer();
  if (!click) {
    return seen;
  }
  const auto give_up = click->done + cast_lag_bound;
  while (seen != click->target && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    seen = seen_pointer();
  }
  const std::lock_guard lock(own_click_mutex_);
  if (unconfirmed_click_ && unconfirmed_click_->number == click->number) {
    unconfirmed_click_.reset();
  }
  return seen;
}

// Where the desktop last showed the pointer, or why it cannot be known.
ScreenPos Mouse::seen_pointer() const {
  if (!state_->casts_pointer()) {
    throw std::runtime_error(no_position);
  }
  const std::optional<ScreenPos> pointer = state_->pointer();
  if (!pointer) {
    throw std::runtime_error("桌面尚未报告指针位置，请移动一下鼠标再试。");
  }
  return *pointer;
}

// The pointer as the cast last showed it goes through the latch once more
// before each click: the watch then holds even if a frame was missed. A
// pointer that cannot be seen stops the run before its click: the corner
// stop must never silently lapse.
void Mouse::admit_click(ScreenPos target) {
  state_->observe_on_desktop(*latch_, seen_pointer());
  latch_->admit_click(target, state_->monitors());
}

void Mouse::click_at(ScreenPos target) {
  const std::lock_guard lock(mutex_);
  const QDBusObjectPath session(state_->session_for_input());
  admit_click(target);
  if (const std::shared_ptr<EiPointer> ei = state_->ei_pointer()) {
    ei->move_to(target);
    ei->left_click();
  } else {
    move_by_notify(session, target);
    for (const uint state : {1U, 0U}) {
      notify(QStringLiteral("NotifyPointerButton"),
             {QVariant::fromValue(session), QVariantMap(), linux_button_left, state});
    }
  }
  const std::lock_guard own_lock(own_click_mutex_);
  unconfirmed_click_ = OwnClick{++clicks_, target, std::chrono::steady_clock::now()};
}

void Mouse::move_by_notify(const QDBusObjectPath& session, ScreenPos target) {
  const auto stream = state_->stream_at(target);
  if (!stream) {
    throw OffScreenError(target);
  }
  const QVariantList motion = {
      QVariant::fromValue(session), QVariantMap(), static_cast<uint>(stream->first),
      static_cast<double>(stream->second.x), static_cast<double>(stream->second.y)};
  // GNOME drops the first button events of a new session unless the pointer
  // moved a moment before them: the first click of a session waits that
  // moment after a motion of its own; later ones are not slowed down.
  if (!warmed_up_) {
    notify(QStringLiteral("NotifyPointerMotionAbsolute"), motion);
    std::this_thread::sleep_for(first_motion_settles);
    warmed_up_ = true;
  }
  notify(QStringLiteral("NotifyPointerMotionAbsolute"), motion);
}

void Mouse::enable_fail_safe() {
  latch_->enable();
}

// A pointer already standing in a corner counts, as far as the cast shows it.
void Mouse::watch_corners() {
  latch_->start_watching();
  if (const std::optional<ScreenPos> pointer = state_->pointer()) {
    state_->observe_on_desktop(*latch_, *pointer);
  }
}

void Mouse::stop_watching_corners() {
  latch_->stop_watching();
}

bool Mouse::corner_visited() {
  return latch_->visited();
}

}  // namespace tavori::portal
