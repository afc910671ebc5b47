#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavori::bench {

// A place in Tavori's own code to stamp: a function of the program, by its
// name as `nm -C` prints it, at its entry or its return.
struct HopProbe {
  std::string name;      // how the figures call the hop's end
  std::string function;  // e.g. "tavori::TavoriApp::start()"
  bool at_return = false;
};

// One pass through a probed place.
struct HopStamp {
  std::string name;
  long long at_us = 0;  // CLOCK_MONOTONIC, the click logger's clock
};

// Where the time between a hotkey and its effect goes inside the program,
// without changing it: uprobes on the program's functions, read from the
// kernel's tracing file system with the monotonic clock. Needs root and a
// kernel with uprobes; the probes are taken out again when it ends.
class HopTrace {
 public:
  // Null, with `why_not` set, where the kernel or the user cannot trace.
  static std::unique_ptr<HopTrace> open(const std::string& program,
                                        const std::vector<HopProbe>& probes, std::string& why_not);
  ~HopTrace();
  HopTrace(const HopTrace&) = delete;
  HopTrace& operator=(const HopTrace&) = delete;

  // The stamps since the last call, in their order.
  std::vector<HopStamp> take();

 private:
  explicit HopTrace(std::string instance) : instance_(std::move(instance)) {}
  std::string instance_;  // the tracing instance's folder
  std::vector<std::string> events_;
};

}  // namespace tavori::bench
