#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavori::testing {

// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd), one 1280x800 screen, no TCP. Stopped when the object goes.
class XvfbServer {
 public:
  static constexpr int screen_width = 1280;
  static constexpr int screen_height = 800;

  // `extra_arguments` go to Xvfb as they are, e.g. {"-extension", "XTEST"}.
  // Throws std::runtime_error when Xvfb does not come up within 10 seconds.
  explicit XvfbServer(const std::vector<std::string>& extra_arguments = {});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", as DISPLAY takes it.
  const std::string& display() const { return display_; }
  // Ends the server at once (SIGKILL), as a crash would.
  void kill_now();

 private:
  void stop(int signal);

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace tavori::testing
