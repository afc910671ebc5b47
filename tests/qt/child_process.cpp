#include "tests/qt/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>

extern char** environ;

namespace tavori::qt_test {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> changed_environment(
    const std::vector<ChildProcess::EnvironmentChange>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) {
    result.push_back(name + "=" + value);
  }
  return result;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<EnvironmentChange>& environment) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  std::vector<std::string> argument_texts = arguments;
  std::vector<std::string> environment_texts = changed_environment(environment);
  const int failed =
      posix_spawn(&pid_, argument_texts.front().c_str(), &actions, nullptr,
                  pointers_to(argument_texts).data(), pointers_to(environment_texts).data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + arguments.front());
  }
}

ChildProcess::~ChildProcess() {
  if (!has_ended()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {out_fd_, err_fd_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

bool ChildProcess::has_ended() {
  int status = 0;
  if (!wait_status_ && pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
    wait_status_ = status;
  }
  return wait_status_.has_value() || pid_ <= 0;
}

void ChildProcess::read_available(std::chrono::milliseconds wait) {
  pollfd fds[] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};  // closed ones are -1: skipped
  if (poll(fds, 2, static_cast<int>(wait.count())) <= 0) {
    return;
  }
  std::string* sinks[] = {&out_, &err_};
  int* fds_owned[] = {&out_fd_, &err_fd_};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].revents == 0) {
      continue;
    }
    char buffer[4096];
    const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      sinks[i]->append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close(*fds_owned[i]);
      *fds_owned[i] = -1;
    }
  }
}

bool ChildProcess::wait_for_stdout(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (out_.find(text) == std::string::npos && Clock::now() < deadline) {
    if (has_ended() && out_fd_ < 0) {
      break;
    }
    read_available(std::chrono::milliseconds(20));
  }
  return out_.find(text) != std::string::npos;
}

ChildProcess::Ending ChildProcess::wait_for_end(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!has_ended()) {
    if (Clock::now() >= deadline) {
      return {};  // the destructor kills it
    }
    read_available(std::chrono::milliseconds(20));
  }
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    read_available(std::chrono::milliseconds(100));  // what is left in the pipes
    if (Clock::now() >= deadline + std::chrono::seconds(1)) {
      break;  // a grandchild holding the pipes open
    }
  }
  const int status = wait_status_.value_or(0);
  if (WIFEXITED(status)) {
    return {true, WEXITSTATUS(status)};
  }
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

}  // namespace tavori::qt_test
