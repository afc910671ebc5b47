#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavori::qt_test {

// A program started for a test, its stdout and stderr read through pipes.
// Killed and reaped when the test is done with it.
class ChildProcess {
 public:
  // `environment` changes the test's own environment: a value sets the
  // variable, no value removes it.
  using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

  ChildProcess(const std::vector<std::string>& arguments,
               const std::vector<EnvironmentChange>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads output until stdout holds `text`; false if the time runs out or
  // the program ends first.
  bool wait_for_stdout(const std::string& text, std::chrono::milliseconds timeout);

  struct Ending {
    bool exited = false;  // false: killed by a signal, or still running at the timeout
    int status = -1;      // the exit status, or the signal
  };
  // Waits for the end, reading output; kills the program at the timeout.
  Ending wait_for_end(std::chrono::milliseconds timeout);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  void read_available(std::chrono::milliseconds wait);
  bool has_ended();

  pid_t pid_ = -1;
  std::optional<int> wait_status_;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

}  // namespace tavori::qt_test
