// Desktop-wide key presses on X11: a thread of the hook's own sleeps in poll()
// on a connection of its own and a wake-up signal, so it costs nothing while
// no key is pressed, and hands each raw key press to the callback as a Key,
// with the auto-repeat of a held F6..F9 played in between.

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/key_hook.h"
#include "platform/shared/callback_guard.h"
#include "platform/shared/hook_thread.h"
#include "platform/shared/stderr_note.h"
#include "platform/x11/connection.h"
#include "platform/x11/raw_key_events.h"
#include "platform/x11/wake_signal.h"

namespace tavori::x11 {
namespace {

// What the hook thread works with. The thread keeps it alive, so a stop
// requested from inside the callback cannot pull it away under the thread.
struct ListeningSession {
  DisplayPtr display;
  int xinput_opcode = 0;
  WakeSignal wake;
  std::atomic<bool> stopping{false};
  std::function<void(Key)> on_press;
  HeldHotkeyRepeat repeat;
};

void deliver(ListeningSession& session, Key key) {
  run_guarded([&] { session.on_press(key); });
}

// Handles the key events Xlib has read or can read without waiting.
void handle_pending_key_events(ListeningSession& session) {
  Display* display = session.display.get();
  while (!session.stopping && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    const std::optional<RawKeyEvent> key_event =
        read_raw_key_event(display, session.xinput_opcode, event);
    if (!key_event) {
      continue;
    }
    if (!key_event->pressed) {
      session.repeat.released(key_event->key);
      continue;
    }
    session.repeat.pressed(key_event->key, key_event->repeat, HeldHotkeyRepeat::Clock::now());
    deliver(session, key_event->key);
  }
}

void deliver_due_repeat(ListeningSession& session) {
  if (const std::optional<Key> key = session.repeat.take_due(HeldHotkeyRepeat::Clock::now());
      key && !session.stopping) {
    deliver(session, *key);
  }
}

// Without a held hotkey poll() sleeps until something happens.
int poll_timeout_ms(const ListeningSession& session) {
  const auto due = session.repeat.next_due();
  if (!due) {
    return -1;
  }
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*due - HeldHotkeyRepeat::Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void listen(const std::shared_ptr<ListeningSession>& session) {
  pollfd watched[2] = {{ConnectionNumber(session->display.get()), POLLIN, 0},
                       {session->wake.fd(), POLLIN, 0}};
  while (!session->stopping) {
    // Xlib may already hold events read along with an earlier reply; poll()
    // would not see those.
    handle_pending_key_events(*session);
    deliver_due_repeat(*session);
    if (session->stopping) {
      return;
    }
    if (poll(watched, 2, poll_timeout_ms(*session)) < 0 && errno != EINTR) {
      note_on_stderr("全局热键监听意外停止。");
      return;
    }
    // A dead connection shows as readable too: XPending then finds it and
    // the process ends through the lost-connection handler.
  }
}

// Asks the listener to deliver nothing more and wakes it from poll().
HookThread::Stopping stopping(const std::shared_ptr<ListeningSession>& session) {
  return {.ask = [session] {
    session->stopping = true;
    session->wake.raise();
  }};
}

class KeyHook final : public tavori::KeyHook {
 public:
  void start(std::function<void(Key)> on_press) override {
    auto session = std::make_shared<ListeningSession>();
    session->display = open_display("监听全局热键");
    session->xinput_opcode = select_raw_key_events(session->display.get());
    session->on_press = std::move(on_press);
    // A stop from inside the callback leaves the thread to run out, closing
    // its connection once it returns.
    thread_.start([session] { listen(session); }, stopping(session));
  }

  void stop() override { thread_.stop(); }

 private:
  HookThread thread_;
};

}  // namespace

std::shared_ptr<tavori::KeyHook> make_key_hook() {
  return std::make_shared<KeyHook>();
}

}  // namespace tavori::x11
