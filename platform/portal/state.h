#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_hook.h"
#include "platform/mouse.h"
#include "platform/portal/cursor_stream.h"
#include "platform/portal/ei_pointer.h"
#include "platform/shared/corner_latch.h"
#include "platform/shared/desktop_corners.h"

namespace tavori::portal {

// One screen-cast stream: a monitor, where it lies on the desktop.
struct CastStream {
  std::uint32_t node = 0;
  MonitorRect area;
};

// What the portal session, the mouse and the key hook share. The session
// fills it on the UI thread; workers and the hook read it. Access is granted
// once, and once ended it stays ended: the program never clicks again.
class State {
 public:
  // `cursor` is null when the desktop cast no screen, `ei` when its input
  // goes through the portal's D-Bus calls instead of libei.
  void grant(QString session_handle, std::vector<CastStream> streams,
             std::unique_ptr<CursorStream> cursor, std::shared_ptr<EiPointer> ei);
  void end(const std::string& reason);

  // The session to act in. Throws std::runtime_error before the desktop
  // allowed it and after access ended.
  QString session_for_input() const;
  // The pointer on the desktop, from the latest cursor metadata.
  std::optional<ScreenPos> pointer() const;
  // Whether the desktop casts a screen whose metadata tells where the pointer is.
  bool casts_pointer() const;
  // The libei pointer, when the desktop gave one; null otherwise.
  std::shared_ptr<EiPointer> ei_pointer() const;
  std::vector<MonitorRect> monitors() const;
  // The stream showing `point`, with `point` in that stream's own pixels.
  std::optional<std::pair<std::uint32_t, ScreenPos>> stream_at(ScreenPos point) const;

  // Every position the cast shows from now on goes to `latch` too, for as
  // long as the latch lives: each mouse keeps its own emergency stop, so a
  // mouse made on a session granted earlier starts with none switched on.
  void feed_corner_latch(const std::shared_ptr<CornerLatch>& latch);
  // A pointer position on the desktop the cast showed, given to `latch`.
  void observe_on_desktop(CornerLatch& latch, ScreenPos pointer) const;

  // The key hook's listener. Throws std::runtime_error when one is set.
  void listen(std::function<void(Key)> on_press);
  // No press is handed on once it returns; called from inside the listener,
  // it ends the listening after this press.
  void stop_listening();
  // Hands a hotkey to the listener; an error that escapes it is written to
  // stderr and the next press is handed on as before.
  void press(Key key) const;

 private:
  void observe_pointer(ScreenPos in_stream);
  ScreenPos on_desktop(ScreenPos in_stream) const;  // with mutex_ held and a stream

  mutable std::mutex mutex_;  // first: the cursor stream's thread takes it until the stream is gone
  bool granted_ = false;
  std::string ended_;
  QString session_;
  std::vector<CastStream> streams_;
  std::vector<std::weak_ptr<CornerLatch>> latches_;
  std::unique_ptr<CursorStream> cursor_;
  std::shared_ptr<EiPointer> ei_;
  std::function<void(Key)> on_press_;
  // Held while a press is handed on, so a stop from another thread waits for
  // it; the listener's own thread takes it again when it stops from inside.
  mutable std::recursive_mutex delivering_;
};

}  // namespace tavori::portal
