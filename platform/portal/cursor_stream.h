#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/mouse.h"

namespace tavori::portal {

// The pointer position the compositor puts into a screen-cast stream's
// buffers as cursor metadata. The stream is read on PipeWire's own thread;
// the latest position is kept for any thread to read without a round trip.
class CursorStream {
 public:
  // Takes `pipewire_fd` (from ScreenCast.OpenPipeWireRemote). `on_lost` runs
  // on PipeWire's thread once the stream breaks or the daemon goes away.
  // Throws std::runtime_error when the stream cannot be set up.
  CursorStream(int pipewire_fd, std::uint32_t node, std::function<void()> on_lost);
  ~CursorStream();
  CursorStream(const CursorStream&) = delete;
  CursorStream& operator=(const CursorStream&) = delete;

  // In the stream's own pixels; nothing until the first buffer with a cursor came.
  std::optional<ScreenPos> latest() const;
  // `observer` hears each position as it comes, in the stream's own pixels,
  // on PipeWire's thread; it must not wait for anything that waits for the stream.
  void follow(std::function<void(ScreenPos)> observer);

  // What PipeWire's callbacks work on; defined beside them.
  struct Reader;

 private:
  std::unique_ptr<Reader> reader_;
};

}  // namespace tavori::portal
