#include "bench/hop_trace.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/support/child_process.h"

namespace tavori::bench {

namespace {

using namespace std::chrono_literals;

const std::string tracing = "/sys/kernel/tracing";
const std::string group = "tavori_hops";

// One write(2) of the whole line: the kernel takes each write as one command.
bool write_to(const std::string& path, const std::string& text) {
  const int file = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (file < 0) {
    return false;
  }
  const std::string line = text + "\n";
  const bool written = ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  return ::close(file) == 0 && written;
}

// Each defined function's address, by its demangled name.
std::map<std::string, unsigned long long> function_addresses(const std::string& program) {
  std::map<std::string, unsigned long long> addresses;
  testing::ChildProcess nm({"nm", "-C", "--defined-only", program});
  while (std::optional<std::string> line = nm.read_line(10s)) {
    // "0000000000028c50 T tavori::TavoriApp::start()"
    if (line->size() > 19 && (line->at(17) == 'T' || line->at(17) == 't')) {
      addresses.emplace(line->substr(19), std::stoull(line->substr(0, 16), nullptr, 16));
    }
  }
  return addresses;
}

// The program's loaded segments, read once for all its probes.
std::vector<Elf64_Phdr> load_segments(const std::string& program) {
  std::vector<Elf64_Phdr> segments;
  std::ifstream file(program, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) {
    return segments;
  }
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    file.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
    if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) {
      break;
    }
    if (segment.p_type == PT_LOAD) {
      segments.push_back(segment);
    }
  }
  return segments;
}

// Where an address of the program lies in its file: uprobes want that.
std::optional<unsigned long long> file_offset(const std::vector<Elf64_Phdr>& segments,
                                              unsigned long long address) {
  for (const Elf64_Phdr& segment : segments) {
    if (address >= segment.p_vaddr && address < segment.p_vaddr + segment.p_filesz) {
      return address - segment.p_vaddr + segment.p_offset;
    }
  }
  return std::nullopt;
}

// "  tavori-1234  [001] d..1.  5123.456789: start: (0x5601...)"
std::optional<HopStamp> parse_stamp(const std::string& line) {
  const std::size_t colon = line.find(": ");
  if (line.empty() || line[0] == '#' || colon == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t time_start = line.rfind(' ', colon);
  const std::size_t name_end = line.find(':', colon + 2);
  if (time_start == std::string::npos || name_end == std::string::npos) {
    return std::nullopt;
  }
  const double seconds = std::stod(line.substr(time_start + 1, colon - time_start - 1));
  return HopStamp{line.substr(colon + 2, name_end - colon - 2),
                  static_cast<long long>(seconds * 1e6 + 0.5)};
}

}  // namespace

std::unique_ptr<HopTrace> HopTrace::open(const std::string& program,
                                         const std::vector<HopProbe>& probes,
                                         std::string& why_not) {
  if (geteuid() != 0) {
    why_not = "not run as root: the kernel's uprobes are root's";
    return nullptr;
  }
  if (access((tracing + "/uprobe_events").c_str(), W_OK) != 0) {
    why_not = "no tracing file system with uprobes at " + tracing;
    return nullptr;
  }
  const std::string instance = tracing + "/instances/" + group;
  std::unique_ptr<HopTrace> trace(new HopTrace(instance));
  const auto addresses = function_addresses(program);
  const std::vector<Elf64_Phdr> segments = load_segments(program);
  for (const HopProbe& probe : probes) {
    const auto found = addresses.find(probe.function);
    const std::optional<unsigned long long> offset =
        found == addresses.end() ? std::nullopt : file_offset(segments, found->second);
    if (!offset) {
      why_not = "no function " + probe.function + " in " + program;
      return nullptr;
    }
    std::ostringstream definition;
    definition << (probe.at_return ? "r:" : "p:") << group << '/' << probe.name << ' ' << program
               << ":0x" << std::hex << *offset;
    if (!write_to(tracing + "/uprobe_events", definition.str())) {
      why_not = "the kernel refused the uprobe " + definition.str();
      return nullptr;
    }
    trace->events_.push_back(probe.name);
  }
  ::mkdir(instance.c_str(), 0755);
  // The click logger stamps its events with CLOCK_MONOTONIC, so the probes do.
  if (!write_to(instance + "/trace_clock", "mono") ||
      !write_to(instance + "/events/" + group + "/enable", "1")) {
    why_not = "the tracing instance " + instance + " could not be set up";
    return nullptr;
  }
  trace->take();
  return trace;
}

HopTrace::~HopTrace() {
  write_to(instance_ + "/events/" + group + "/enable", "0");
  ::rmdir(instance_.c_str());
  for (const std::string& event : events_) {
    write_to(tracing + "/uprobe_events", "-:" + group + "/" + event);
  }
}

std::vector<HopStamp> HopTrace::take() {
  std::vector<HopStamp> stamps;
  {
    std::ifstream trace(instance_ + "/trace");
    std::string line;
    while (std::getline(trace, line)) {
      if (std::optional<HopStamp> stamp = parse_stamp(line)) {
        stamps.push_back(*stamp);
      }
    }
  }
  std::ofstream(instance_ + "/trace", std::ios::trunc);  // emptied for the next take
  return stamps;
}

}  // namespace tavori::bench
