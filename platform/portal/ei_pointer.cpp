#include "platform/portal/ei_pointer.h"
#include "platform/shared/stderr_note.h"

#include <libei.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tavori::portal {

namespace {

using Clock = std::chrono::steady_clock;

// The device comes a moment after the connection; the server answers a
// round trip in milliseconds. A server silent for this long has hung, and
// the run ends instead of waiting on it.
constexpr std::chrono::milliseconds answer_timeout{2000};
constexpr std::uint32_t linux_button_left = 0x110;  // BTN_LEFT

// libei's own messages go to the session log marked as the program's, and
// only those worth a look; what the user must know reaches the status line
// through the pointer's errors.
void log_to_stderr(ei* /*context*/, ei_log_priority /*priority*/, const char* message,
                   ei_log_context* /*where*/) {
  note_on_stderr(std::string("libei: ") + message);
}

}  // namespace

struct EiPointer::Link {
  ei* context = nullptr;
  int socket = -1;  // the connection to the server, owned by `context`
  std::function<void()> on_lost;

  std::mutex mutex;  // every libei call, from either thread
  ei_device* device = nullptr;
  bool connected = false;  // the server answered the handshake
  bool resumed = false;
  std::uint32_t emulation_sequence = 0;
  bool moved_once = false;
  std::uint64_t last_pong = 0;
  std::string lost;  // why the server is gone; empty while it is there

  Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() {
    if (device != nullptr) {
      ei_device_unref(device);
    }
    if (context == nullptr) {
      return;
    }
    if (connected) {
      ei_unref(context);  // disconnects and closes the connection
      return;
    }
    // libei 1.3.901 crashes disconnecting a context whose handshake never
    // completed; such a context (a server that hung up or never answered)
    // is left as it is, and only its connection closed.
    close(socket);
  }

  void lose(const char* reason) {
    if (!lost.empty()) {
      return;
    }
    lost = reason;
    resumed = false;
    if (on_lost) {
      on_lost();
    }
  }

  // On the connection itself: libei's own fd is a set of fds to wait on.
  bool server_hung_up() const {
    pollfd peer{socket, POLLIN, 0};
    return poll(&peer, 1, 0) > 0 && (peer.revents & (POLLHUP | POLLERR)) != 0;
  }

  void take(ei_event* event) {
    ei_device* const from = ei_event_get_device(event);
    switch (ei_event_get_type(event)) {
      case EI_EVENT_CONNECT:
        connected = true;
        break;
      case EI_EVENT_SEAT_ADDED:
        ei_seat_bind_capabilities(ei_event_get_seat(event), EI_DEVICE_CAP_POINTER_ABSOLUTE,
                                  EI_DEVICE_CAP_BUTTON, nullptr);
        break;
      case EI_EVENT_DEVICE_ADDED:
        if (device == nullptr && ei_device_has_capability(from, EI_DEVICE_CAP_POINTER_ABSOLUTE) &&
            ei_device_has_capability(from, EI_DEVICE_CAP_BUTTON)) {
          device = ei_device_ref(from);
        }
        break;
      case EI_EVENT_DEVICE_RESUMED:
        if (from == device) {
          resumed = true;
          ei_device_start_emulating(device, ++emulation_sequence);
        }
        break;
      case EI_EVENT_DEVICE_PAUSED:
        if (from == device) {
          resumed = false;
        }
        break;
      case EI_EVENT_DEVICE_REMOVED:
        if (from == device) {
          lose("桌面移除了 Tavori 的鼠标设备");
        }
        break;
      case EI_EVENT_DISCONNECT:
        lose("桌面断开了 Tavori 的鼠标输入连接");
        break;
      case EI_EVENT_PONG:
        last_pong = ei_ping_get_id(ei_event_pong_get_ping(event));
        break;
      default:
        break;
    }
  }

  void dispatch() {
    if (!lost.empty()) {
      return;
    }
    // libei 1.3.901 crashes when the server hangs up before it answered the
    // handshake; that hang-up is caught here before libei reads it.
    if (!connected && server_hung_up()) {
      lose("桌面断开了 Tavori 的鼠标输入连接");
      return;
    }
    ei_dispatch(context);
    while (ei_event* event = ei_get_event(context)) {
      take(event);
      ei_event_unref(event);
    }
  }

  // Reads the server until `done` holds, it is gone, or the time is up.
  template <typename Done>
  bool wait_for(Done done) {
    const auto deadline = Clock::now() + answer_timeout;
    for (;;) {
      dispatch();
      if (done()) {
        return true;
      }
      if (!lost.empty()) {
        return false;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return false;
      }
      pollfd readable{ei_get_fd(context), POLLIN, 0};
      poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
  }

  void throw_if_lost() const {
    if (!lost.empty()) {
      throw std::runtime_error(lost + "，Tavori 不再点击。请重新启动 Tavori。");
    }
  }

  // A device that is there and may send; never sends on a stale one.
  void require_device() {
    if (!wait_for([this] { return resumed; })) {
      throw_if_lost();
      throw std::runtime_error(device == nullptr ? "桌面没有提供可用的鼠标设备。"
                                                 : "桌面暂停了 Tavori 的鼠标设备。");
    }
  }

  void frame() { ei_device_frame(device, ei_now(context)); }

  // The server handles requests in order, so its answer to a ping means it
  // has taken every event sent before.
  void round_trip() {
    struct ei_ping* ping = ei_new_ping(context);
    const std::uint64_t id = ei_ping_get_id(ping);
    ei_ping(ping);
    const bool answered = wait_for([this, id] { return last_pong == id; });
    ei_ping_unref(ping);
    throw_if_lost();
    if (!answered) {
      throw std::runtime_error("桌面没有应答鼠标操作，Tavori 停止点击。");
    }
  }
};

bool EiPointer::available() {
  return true;
}

EiPointer::EiPointer(int eis_fd, std::function<void()> on_lost) : link_(std::make_unique<Link>()) {
  // libei 1.3.901 crashes when the server has already hung up while it sets
  // up the connection; a server gone this early is refused here instead.
  pollfd peer{eis_fd, POLLOUT, 0};
  if (poll(&peer, 1, 0) < 0 || (peer.revents & (POLLHUP | POLLERR)) != 0) {
    close(eis_fd);
    throw std::runtime_error("桌面断开了 Tavori 的鼠标输入连接。");
  }
  link_->on_lost = std::move(on_lost);
  link_->context = ei_new_sender(link_.get());
  if (link_->context == nullptr) {
    throw std::runtime_error("无法建立鼠标输入连接。");
  }
  ei_log_set_handler(link_->context, log_to_stderr);
  ei_log_set_priority(link_->context, EI_LOG_PRIORITY_WARNING);
  ei_configure_name(link_->context, "Tavori");
  link_->socket = eis_fd;
  const int error = ei_setup_backend_fd(link_->context, eis_fd);
  if (error != 0) {
    throw std::runtime_error("无法建立鼠标输入连接（" + std::to_string(-error) + "）。");
  }
}

EiPointer::~EiPointer() = default;

int EiPointer::fd() const {
  const std::lock_guard lock(link_->mutex);
  return ei_get_fd(link_->context);
}

void EiPointer::dispatch() {
  const std::lock_guard lock(link_->mutex);
  link_->dispatch();
}

void EiPointer::move_to(ScreenPos target) {
  const std::lock_guard lock(link_->mutex);
  link_->require_device();
  const double x = target.x;
  const double y = target.y;
  if (ei_device_get_region_at(link_->device, x, y) == nullptr) {
    throw std::runtime_error("目标点 " + std::to_string(target.x) + ", " +
                             std::to_string(target.y) + " 不在桌面的屏幕上。");
  }
  // GNOME drops the first button events of a new input session unless the
  // pointer moved before them; a second motion to the same point costs
  // nothing else.
  if (!link_->moved_once) {
    ei_device_pointer_motion_absolute(link_->device, x, y);
    link_->frame();
    link_->moved_once = true;
  }
  ei_device_pointer_motion_absolute(link_->device, x, y);
  link_->frame();
  link_->round_trip();
}

void EiPointer::left_click() {
  const std::lock_guard lock(link_->mutex);
  link_->require_device();
  for (const bool press : {true, false}) {
    ei_device_button_button(link_->device, linux_button_left, press);
    link_->frame();
  }
  link_->round_trip();
}

}  // namespace tavori::portal
