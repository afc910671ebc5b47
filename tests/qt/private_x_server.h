#pragma once

#include <sys/types.h>

#include <string>

namespace tavori::qt_test {

// An Xvfb of the test's own on a display number the server picks itself
// (-displayfd), stopped when the test is done with it.
class PrivateXServer {
 public:
  PrivateXServer();  // throws std::runtime_error when Xvfb does not come up within 10 s
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"

  // Kills the server at once, as a crash or a lost remote session would.
  void kill_now();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A display name on which no X server is listening.
std::string unused_display();

}  // namespace tavori::qt_test
