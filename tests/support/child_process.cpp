#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavori::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool overridden = false;
    for (const auto& [name, value] : overrides) {
      overridden = overridden || variable.starts_with(name + "=");
    }
    if (!overridden) {
      result.push_back(variable);
    }
  }
  for (const auto& [name, value] : overrides) {
    result.push_back(name + "=" + value);
  }
  return result;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
  // Everything the child needs is prepared before fork(): after it, only
  // async-signal-safe calls are allowed in a process that may have threads.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = environment_with(options.environment);
  std::vector<char*> argument_pointers = pointers_to(arguments);
  std::vector<char*> environment_pointers = pointers_to(environment);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  int input_fds[2] = {-1, -1};
  if (options.takes_input && pipe2(input_fds, O_CLOEXEC) != 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw std::runtime_error("pipe2 failed");
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    for (const int fd : {pipe_fds[0], pipe_fds[1], input_fds[0], input_fds[1]}) {
      if (fd >= 0) {
        close(fd);
      }
    }
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // Dies with the test process, even when that one crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    dup2(pipe_fds[1], STDOUT_FILENO);
    if (input_fds[0] >= 0) {
      dup2(input_fds[0], STDIN_FILENO);
    }
    if (options.merge_stderr) {
      dup2(pipe_fds[1], STDERR_FILENO);
    }
    execvpe(argument_pointers[0], argument_pointers.data(), environment_pointers.data());
    static const char failure[] = "exec failed\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, failure, sizeof failure - 1);
    _exit(127);
  }
  close(pipe_fds[1]);
  output_fd_ = pipe_fds[0];
  if (input_fds[0] >= 0) {
    close(input_fds[0]);
    input_fd_ = input_fds[1];
  }
}

ChildProcess::~ChildProcess() {
  if (!status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  close(output_fd_);
  if (input_fd_ >= 0) {
    close(input_fd_);
  }
}

bool ChildProcess::write_line(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (input_fd_ >= 0 && written < text.size()) {
    const ssize_t count = write(input_fd_, text.data() + written, text.size() - written);
    if (count <= 0) {
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  return input_fd_ >= 0;
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd readable{output_fd_, POLLIN, 0};
    if (poll(&readable, 1, milliseconds_left(deadline)) <= 0) {
      return std::nullopt;
    }
    char buffer[4096];
    const ssize_t count = read(output_fd_, buffer, sizeof buffer);
    if (count <= 0) {
      return std::nullopt;
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
  }
}

std::optional<std::string> ChildProcess::read_line_holding(const std::string& text,
                                                           std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (std::optional<std::string> line =
             read_line(std::chrono::milliseconds(milliseconds_left(deadline)))) {
    if (line->find(text) != std::string::npos) {
      return line;
    }
  }
  return std::nullopt;
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
    } else if (Clock::now() >= deadline) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return status_;
}

void ChildProcess::send_signal(int signal) {
  if (!status_) {
    kill(pid_, signal);
  }
}

int run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                const ChildOptions& options) {
  const Clock::time_point deadline = Clock::now() + timeout;
  ChildProcess child(argv, options);
  // Its output is passed on so a failing command explains itself in the log.
  while (std::optional<std::string> line =
             child.read_line(std::chrono::milliseconds(milliseconds_left(deadline)))) {
    std::fprintf(stderr, "%s: %s\n", argv[0].c_str(), line->c_str());
  }
  const std::optional<int> status =
      child.wait(std::chrono::milliseconds(milliseconds_left(deadline)));
  if (!status || !WIFEXITED(*status)) {
    return -1;
  }
  return WEXITSTATUS(*status);
}

}  // namespace tavori::testing
