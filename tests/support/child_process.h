#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavori::testing {

struct ChildOptions {
  // Variables set for the program on top of this process's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  bool merge_stderr = false;
  // A pipe to the program's standard input, for write_line(); without it
  // the program reads this process's.
  bool takes_input = false;
};

// A program a test starts and watches: its standard output (and, if asked,
// its standard error) is read line by line with a deadline, and it is killed
// when the object goes, so no test leaves a process behind.
class ChildProcess {
 public:
  using Options = ChildOptions;

  // argv[0] is looked up in PATH. Throws std::runtime_error when it cannot start.
  explicit ChildProcess(const std::vector<std::string>& argv, const Options& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next whole line without its newline; nothing when the output ended or
  // no line came in time.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // The first line holding `text`, the lines before it passed over; nothing
  // when the output ended or no such line came within `timeout` in all.
  std::optional<std::string> read_line_holding(const std::string& text,
                                               std::chrono::milliseconds timeout);
  // One line to the program's standard input (takes_input); false when it
  // has closed its end.
  bool write_line(const std::string& line);
  // The status waitpid() reports, or nothing when it is still running after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  void send_signal(int signal);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int output_fd_ = -1;
  int input_fd_ = -1;
  std::string pending_;
  std::optional<int> status_;
};

// Runs a command to its end with its output going where this process's goes.
// Returns its exit code; -1 when it did not end in time (it is killed then) or
// ended through a signal.
int run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                const ChildOptions& options = {});

}  // namespace tavori::testing
