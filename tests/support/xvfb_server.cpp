#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace tavori::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto start_timeout = std::chrono::seconds(10);
constexpr auto stop_timeout = std::chrono::seconds(3);

std::vector<std::string> xvfb_command(int display_fd, const std::vector<std::string>& extra) {
  std::vector<std::string> command = {"Xvfb", "-displayfd", std::to_string(display_fd), "-screen",
                                      "0",
                                      std::to_string(XvfbServer::screen_width) + "x" +
                                          std::to_string(XvfbServer::screen_height) + "x24",
                                      "-nolisten", "tcp",
                                      // Without it the server resets whenever its last
                                      // client leaves, dropping a test's settings.
                                      "-noreset"};
  command.insert(command.end(), extra.begin(), extra.end());
  return command;
}

// Xvfb writes the display number it chose, then a newline, once it listens.
std::string read_display_number(int fd) {
  const Clock::time_point deadline = Clock::now() + start_timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd readable{fd, POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) {
      return {};
    }
    char buffer[32];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) {
      return {};
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text.substr(0, text.find('\n'));
}

bool wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extra_arguments) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  std::vector<std::string> command = xvfb_command(pipe_fds[1], extra_arguments);
  std::vector<char*> arguments;
  for (std::string& argument : command) {
    arguments.push_back(argument.data());
  }
  arguments.push_back(nullptr);

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    fcntl(pipe_fds[1], F_SETFD, 0);  // this one end is Xvfb's to write to
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);  // its start-up chatter would bury the test's output
    dup2(quiet, STDOUT_FILENO);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  const std::string number = pid_ > 0 ? read_display_number(pipe_fds[0]) : "";
  close(pipe_fds[0]);
  if (number.empty()) {
    if (pid_ > 0) {
      stop(SIGKILL);
    }
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  }
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  stop(SIGTERM);
}

void XvfbServer::kill_now() {
  stop(SIGKILL);
}

void XvfbServer::stop(int signal) {
  if (pid_ <= 0) {
    return;
  }
  kill(pid_, signal);
  if (!wait_for_exit(pid_, stop_timeout)) {
    kill(pid_, SIGKILL);
    wait_for_exit(pid_, stop_timeout);
  }
  pid_ = -1;
}

}  // namespace tavori::testing
