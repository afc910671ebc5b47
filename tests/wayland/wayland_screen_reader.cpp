// The Wayland tests' eyes: reads a screen-cast PipeWire node of the
// compositor (the one the test's hand records through mutter's own API) and
// hands its latest picture to whoever asks. For each line on standard input
// it writes "frame W H\n" and then W*H*3 bytes of RGB to standard output, the
// newest frame the compositor sent; the compositor sends one whenever the
// screen changes, so the latest one is what the screen shows now. Waits up to
// 10 s for the first frame; "none" if none came. For a line "pointer" it
// writes "pointer X Y\n", where the cast's cursor metadata last put the
// pointer (the compositor sends a buffer for each motion, picture or not), or
// "pointer none" while it has shown none.
//   wayland_screen_reader NODE_ID
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>

#include "platform/portal/screen_format.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

struct Reader {
  pw_thread_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  spa_video_info_raw format{};

  std::mutex mutex;
  std::condition_variable arrived;
  Picture latest;
  std::optional<std::pair<int, int>> pointer;
};

// Byte offsets of red, green and blue in one 4-byte pixel of the format.
bool channel_offsets(spa_video_format format, int& r, int& g, int& b) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
      r = 2, g = 1, b = 0;
      return true;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
      r = 0, g = 1, b = 2;
      return true;
    default:
      return false;
  }
}

void on_process(void* data) {
  auto* reader = static_cast<Reader*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(reader->stream);
  if (buffer == nullptr) {
    return;
  }
  if (const auto* cursor = static_cast<const spa_meta_cursor*>(
          spa_buffer_find_meta_data(buffer->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
      cursor != nullptr && spa_meta_cursor_is_valid(cursor)) {
    const std::lock_guard lock(reader->mutex);
    reader->pointer = {cursor->position.x, cursor->position.y};
  }
  const spa_data& plane = buffer->buffer->datas[0];
  const int width = static_cast<int>(reader->format.size.width);
  const int height = static_cast<int>(reader->format.size.height);
  int r = 0;
  int g = 0;
  int b = 0;
  // A buffer that only moved the pointer carries no picture (size 0).
  if (plane.data != nullptr && plane.chunk->size > 0 && width > 0 && height > 0 &&
      channel_offsets(reader->format.format, r, g, b)) {
    const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : width * 4;
    const auto* pixels = static_cast<const std::uint8_t*>(plane.data) + plane.chunk->offset;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::uint8_t* out = picture.rgb.data();
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x, out += 3) {
        out[0] = row[x * 4 + r];
        out[1] = row[x * 4 + g];
        out[2] = row[x * 4 + b];
      }
    }
    {
      const std::lock_guard lock(reader->mutex);
      reader->latest = std::move(picture);
    }
    reader->arrived.notify_all();
  }
  pw_stream_queue_buffer(reader->stream, buffer);
}

void on_param_changed(void* data, uint32_t id, const spa_pod* param) {
  auto* reader = static_cast<Reader*>(data);
  if (param == nullptr || id != SPA_PARAM_Format) {
    return;
  }
  spa_format_video_raw_parse(param, &reader->format);
  std::uint8_t storage[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  const spa_pod* params[2];
  tavori::portal::screen_cast_buffer_params(builder, params);
  pw_stream_update_params(reader->stream, params, 2);
}

void on_state_changed(void* /*data*/, pw_stream_state /*old*/, pw_stream_state state,
                      const char* error) {
  if (state == PW_STREAM_STATE_ERROR) {
    std::fprintf(stderr, "wayland_screen_reader: stream error: %s\n", error ? error : "");
    std::_Exit(1);
  }
}

bool connect(Reader& reader, std::uint32_t node) {
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = on_state_changed;
    e.param_changed = on_param_changed;
    e.process = on_process;
    return e;
  }();
  reader.loop = pw_thread_loop_new("screen-reader", nullptr);
  pw_thread_loop_lock(reader.loop);
  reader.stream =
      pw_stream_new_simple(pw_thread_loop_get_loop(reader.loop), "tavori-test-screen",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr),
                           &events, &reader);
  std::uint8_t storage[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof storage);
  const spa_pod* format = tavori::portal::screen_cast_format(builder);
  const int connected = pw_stream_connect(
      reader.stream, PW_DIRECTION_INPUT, node,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
      &format, 1);
  const bool started = connected >= 0 && pw_thread_loop_start(reader.loop) >= 0;
  pw_thread_loop_unlock(reader.loop);
  return started;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wayland_screen_reader NODE_ID\n");
    return 2;
  }
  pw_init(&argc, &argv);
  static Reader reader;
  if (!connect(reader, static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)))) {
    std::fprintf(stderr, "wayland_screen_reader: cannot connect to node %s\n", argv[1]);
    return 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "pointer") {
      std::optional<std::pair<int, int>> pointer;
      {
        const std::lock_guard lock(reader.mutex);
        pointer = reader.pointer;
      }
      if (pointer) {
        std::fprintf(stdout, "pointer %d %d\n", pointer->first, pointer->second);
      } else {
        std::fputs("pointer none\n", stdout);
      }
      std::fflush(stdout);
      continue;
    }
    Picture picture;
    {
      std::unique_lock lock(reader.mutex);
      reader.arrived.wait_for(lock, std::chrono::seconds(10),
                              [] { return !reader.latest.rgb.empty(); });
      picture = reader.latest;
    }
    if (picture.rgb.empty()) {
      std::fputs("none\n", stdout);
    } else {
      std::fprintf(stdout, "frame %d %d\n", picture.width, picture.height);
      std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), stdout);
    }
    std::fflush(stdout);
  }
  std::_Exit(0);
}
