#pragma once

#include <chrono>
#include <memory>

namespace tavori::x11 {

// The place of the one running Tavori on an X screen: the selection
// "_TAVORI_S<screen>", held the way window managers hold theirs, by a small
// unmapped window on a connection of its own. The X server frees it when that
// connection closes, so a copy that ends or crashes makes room for the next.
// No Xlib in this header: the Qt toolkit includes it.
class InstanceSelection {
 public:
  // Takes the selection of DISPLAY's default screen, or returns nothing when
  // another client holds it. Of copies started at the same moment exactly one
  // gets it. Throws std::runtime_error when there is no X server.
  static std::unique_ptr<InstanceSelection> take();

  ~InstanceSelection();
  InstanceSelection(const InstanceSelection&) = delete;
  InstanceSelection& operator=(const InstanceSelection&) = delete;

  // Tells later starts which top-level window to bring to the front.
  void announce_window(unsigned long window);

 private:
  struct Holder;
  explicit InstanceSelection(std::unique_ptr<Holder> holder);

  std::unique_ptr<Holder> holder_;
};

// Brings the window that the selection's holder announced to the front:
// through the window manager when one runs, else by mapping and raising it
// and giving it the keyboard. A holder still starting up is given `patience`
// to announce its window. Returns whether a window was brought forward.
bool bring_running_instance_forward(std::chrono::milliseconds patience);

}  // namespace tavori::x11
