#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/vocabulary/layout.h"

namespace tavori {

enum class MessageKind { info, warning, error };

// How long a second start waits for a first copy that is itself just starting
// to show its window, and then again for that copy to answer, before it tells
// the user that the copy does not respond. A copy that runs answers within
// milliseconds; the time is for one still starting on a busy machine, which
// must not be taken for a hung one.
inline constexpr std::chrono::milliseconds first_window_patience{2000};

// What came of making this copy the one Tavori of the desktop session.
enum class InstanceClaim {
  this_copy,              // run on
  other_brought_forward,  // another copy runs; its window is in front now
  other_not_answering,    // another copy runs but does not answer (stopped, hung)
  other_left_behind,      // another copy runs; this desktop lets no program raise it
  other_elevated,         // another copy runs as administrator; this one may not call on it
  other_not_elevated,     // this copy runs as administrator beside an ordinary one, now in front
};

// Runs calls on the UI thread in the order they were posted, from any thread.
// Shared with background threads so it outlives the window: once the event loop
// has ended, posting is a no-op.
class Poster {
 public:
  virtual ~Poster() = default;
  virtual void post(std::function<void()> call) = 0;
};

// The program's single top-level window. UI thread only.
class Window {
 public:
  virtual ~Window() = default;
  virtual void set_title(const std::string& title) = 0;
  // Width and height in pixels; the window cannot be resized afterwards.
  virtual void set_fixed_size(int width, int height) = 0;
  virtual void on_close_request(std::function<void()> handler) = 0;
  virtual void build(const LayoutNode& content) = 0;
  virtual void repaint_now() = 0;
  // Modal: returns once the user has closed the dialog.
  virtual void show_message(MessageKind kind, const std::string& title,
                            const std::string& text) = 0;
  // Ends the event loop.
  virtual void destroy() = 0;
};

// How the window's controls are drawn.
enum class Theme {
  standard,  // the toolkit's own look: the desktop's style (Qt), the classic controls (Windows)
  clam,      // the program's look: Fusion with its light palette (Qt), the visual style (Windows)
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual std::unique_ptr<Window> create_window() = 0;
  // Throws std::runtime_error when the look cannot be had; the current one stays.
  virtual void set_theme(Theme theme) = 0;
  virtual std::shared_ptr<Poster> poster() = 0;
  // One-shot timer on the UI thread. UI thread only.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> call) = 0;
  // Runs until the window is destroyed.
  virtual void run() = 0;
  // What the window's hint tells the user to try when the hotkeys do not
  // respond, one sentence: what helps differs from one system to the next.
  virtual std::string hotkey_remedy() const = 0;
  // Makes this copy the one Tavori of the desktop session, so that only one
  // acts on the hotkeys. When another copy already is, asks it to answer and
  // brings its window to the front: this copy must then end without a key hook.
  virtual InstanceClaim take_single_instance() = 0;
  // What the desktop backend has to tell the user while the program runs:
  // which windows it can reach, that it waits for the desktop's permission,
  // that the desktop took its access away. `show` runs on the UI thread.
  virtual void on_desktop_note(std::function<void(const std::string&)> show) {
    static_cast<void>(show);  // a desktop with nothing to say never calls it
  }
};

}  // namespace tavori
