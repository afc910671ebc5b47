#include "platform/portal/cursor_stream.h"
#include "platform/portal/screen_format.h"

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace tavori::portal {

namespace {

void initialise_pipewire_once() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

struct CursorStream::Reader {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook stream_listener{};
  spa_hook core_listener{};
  std::function<void()> on_lost;
  std::atomic<bool> lost{false};

  mutable std::mutex mutex;
  std::optional<ScreenPos> position;
  std::function<void(ScreenPos)> observer;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    if (loop == nullptr) {
      return;
    }
    pw_thread_loop_stop(loop);
    if (stream != nullptr) {
      pw_stream_destroy(stream);
    }
    if (core != nullptr) {
      pw_core_disconnect(core);
    }
    if (context != nullptr) {
      pw_context_destroy(context);
    }
    pw_thread_loop_destroy(loop);
  }

  void report_lost() {
    if (!lost.exchange(true) && on_lost) {
      on_lost();
    }
  }

  static void on_process(void* data) {
    auto* reader = static_cast<Reader*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(reader->stream);
    if (buffer == nullptr) {
      return;
    }
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // An id of 0 means this buffer says nothing about the pointer.
    std::function<void(ScreenPos)> observer;
    const ScreenPos position{cursor == nullptr ? 0 : cursor->position.x,
                             cursor == nullptr ? 0 : cursor->position.y};
    if (cursor != nullptr && spa_meta_cursor_is_valid(cursor)) {
      const std::lock_guard lock(reader->mutex);
      reader->position = position;
      observer = reader->observer;
    }
    pw_stream_queue_buffer(reader->stream, buffer);
    if (observer) {
      observer(position);
    }
  }

  static void on_param_changed(void* data, uint32_t id, const spa_pod* param) {
    auto* reader = static_cast<Reader*>(data);
    if (param == nullptr || id != SPA_PARAM_Format) {
      return;
    }
    std::uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const spa_pod* params[2];
    screen_cast_buffer_params(builder, params);
    pw_stream_update_params(reader->stream, params, 2);
  }

  static void on_state_changed(void* data, pw_stream_state /*old*/, pw_stream_state state,
                               const char* /*error*/) {
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      static_cast<Reader*>(data)->report_lost();
    }
  }

  static void on_core_error(void* data, uint32_t id, int /*seq*/, int /*res*/,
                            const char* /*message*/) {
    if (id == PW_ID_CORE) {
      static_cast<Reader*>(data)->report_lost();
    }
  }
};

namespace {

const pw_stream_events stream_events = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = &CursorStream::Reader::on_state_changed;
  events.param_changed = &CursorStream::Reader::on_param_changed;
  events.process = &CursorStream::Reader::on_process;
  return events;
}();

const pw_core_events core_events = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = &CursorStream::Reader::on_core_error;
  return events;
}();

}  // namespace

CursorStream::CursorStream(int pipewire_fd, std::uint32_t node, std::function<void()> on_lost)
    : reader_(std::make_unique<Reader>()) {
  initialise_pipewire_once();
  Reader& reader = *reader_;
  reader.on_lost = std::move(on_lost);
  reader.loop = pw_thread_loop_new("tavori-cursor", nullptr);
  if (reader.loop == nullptr) {
    ::close(pipewire_fd);
    throw std::runtime_error("无法读取指针位置（PipeWire 不可用）。");
  }
  pw_thread_loop_lock(reader.loop);
  reader.context = pw_context_new(pw_thread_loop_get_loop(reader.loop), nullptr, 0);
  // connect_fd owns the descriptor from here on, also when it fails.
  reader.core = reader.context == nullptr
                    ? nullptr
                    : pw_context_connect_fd(reader.context, pipewire_fd, nullptr, 0);
  if (reader.core != nullptr) {
    pw_core_add_listener(reader.core, &reader.core_listener, &core_events, &reader);
    reader.stream =
        pw_stream_new(reader.core, "tavori-pointer",
                      pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                        "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  }
  int connected = -1;
  if (reader.stream != nullptr) {
    pw_stream_add_listener(reader.stream, &reader.stream_listener, &stream_events, &reader);
    std::uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
    const spa_pod* format = tavori::portal::screen_cast_format(builder);
    connected = pw_stream_connect(
        reader.stream, PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        &format, 1);
  }
  const bool started = connected >= 0 && pw_thread_loop_start(reader.loop) >= 0;
  pw_thread_loop_unlock(reader.loop);
  if (!started) {
    reader_.reset();  // takes down what was built so far
    throw std::runtime_error("无法读取指针位置（无法连接屏幕共享流）。");
  }
}

CursorStream::~CursorStream() = default;

std::optional<ScreenPos> CursorStream::latest() const {
  const std::lock_guard lock(reader_->mutex);
  return reader_->position;
}

void CursorStream::follow(std::function<void(ScreenPos)> observer) {
  const std::lock_guard lock(reader_->mutex);
  reader_->observer = std::move(observer);
}

}  // namespace tavori::portal
