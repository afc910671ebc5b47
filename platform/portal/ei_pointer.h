#pragma once

#include <functional>
#include <memory>

#include "platform/mouse.h"

namespace tavori::portal {

// The pointer through libei, on the connection to the compositor's emulated
// input server that the RemoteDesktop portal hands out (ConnectToEIS): an
// absolute pointer device with a left button, a frame after each event.
// Thread-safe: the UI thread reads what the server sends (devices coming,
// pausing, going) while a worker moves and clicks; one lock orders both.
class EiPointer {
 public:
  // False in a build without libei; the portal's D-Bus input serves then.
  static bool available();

  // Takes `eis_fd`. `on_lost` runs, on whichever thread noticed, once the
  // server disconnects or removes the device. Throws std::runtime_error when
  // libei cannot use the connection (and in a build without libei).
  EiPointer(int eis_fd, std::function<void()> on_lost);
  ~EiPointer();
  EiPointer(const EiPointer&) = delete;
  EiPointer& operator=(const EiPointer&) = delete;

  // For a notifier that calls `dispatch` when the server sent something.
  int fd() const;
  void dispatch();

  // Both return once the server has taken the events, and throw
  // std::runtime_error, with nothing sent, when the device is not there (not
  // yet resumed within a short wait, paused, removed, disconnected) or when
  // the desktop has no monitor at `target`.
  void move_to(ScreenPos target);
  void left_click();

  // What libei's callbacks work on; defined beside them.
  struct Link;

 private:
  std::unique_ptr<Link> link_;
};

}  // namespace tavori::portal
