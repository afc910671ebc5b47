#include "tests/qt/private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace tavori::qt_test {

namespace {

constexpr int display_fd = 3;  // where Xvfb writes the display number it chose

std::string read_display_number(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0) {
      char buffer[32];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      number.append(buffer, static_cast<size_t>(got));
    }
  }
  return number.find('\n') == std::string::npos ? "" : number.substr(0, number.find('\n'));
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

PrivateXServer::PrivateXServer() {
  int number_pipe[2];
  if (pipe2(number_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, number_pipe[1], display_fd);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(display_fd),
                                        "-screen",   "0",          "1024x768x24",
                                        "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(number_pipe[1]);
  const std::string number = failed == 0 ? read_display_number(number_pipe[0]) : "";
  close(number_pipe[0]);
  if (number.empty()) {
    if (failed == 0) {
      kill_now();
    }
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  }
  display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void PrivateXServer::kill_now() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

std::string unused_display() {
  for (int number = 4000;; ++number) {
    const std::string n = std::to_string(number);
    if (!exists("/tmp/.X11-unix/X" + n) && !exists("/tmp/.X" + n + "-lock")) {
      return ":" + n;
    }
  }
}

}  // namespace tavori::qt_test
