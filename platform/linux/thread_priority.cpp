#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace tavori {
namespace {

// The lowest realtime level: ahead of every ordinary thread, behind any
// realtime thread of the system's own (audio, for one).
constexpr int realtime_priority = 1;

// A realtime thread that runs this long without sleeping gets SIGXCPU (then
// it is put back among ordinary threads), and the kernel ends the process at
// twice that. Tavori's worker sleeps or waits for the X server many times a
// millisecond; only a fault could keep it on a CPU this long. RealtimeKit
// grants realtime only to a process whose hard limit is within its own
// (200 ms unless configured otherwise).
constexpr rlim_t most_realtime_cpu_us = 200'000;

std::atomic<pid_t> realtime_thread{0};
std::atomic<bool> realtime_kit_refused{false};

void back_among_ordinary_threads(int) {
  const pid_t thread = realtime_thread.exchange(0);
  if (thread != 0) {
    const sched_param ordinary{};
    sched_setscheduler(thread, SCHED_OTHER, &ordinary);
  }
}

bool limit_realtime_cpu() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) {
    return false;
  }
  const rlim_t hard = std::min(limit.rlim_max, most_realtime_cpu_us);
  const rlimit bounded{hard / 2, hard};
  if (setrlimit(RLIMIT_RTTIME, &bounded) != 0) {
    return false;
  }
  struct sigaction on_limit {};
  on_limit.sa_handler = back_among_ordinary_threads;
  sigemptyset(&on_limit.sa_mask);
  return sigaction(SIGXCPU, &on_limit, nullptr) == 0;
}

// Where the user may (root, or a realtime limit such as an audio group's).
bool set_realtime_ourselves(pid_t thread) {
  const sched_param realtime{realtime_priority};
  return sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &realtime) == 0;
}

// The desktop's RealtimeKit service on the system bus grants it to ordinary
// users of a local session. Asked once a process: a machine without it says
// so once.
bool ask_realtime_kit(pid_t thread) {
  if (realtime_kit_refused.load()) {
    return false;
  }
  QDBusConnection bus = QDBusConnection::systemBus();
  if (bus.isConnected()) {
    QDBusMessage request = QDBusMessage::createMethodCall(
        "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
        "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
    request << static_cast<qulonglong>(thread) << static_cast<uint>(realtime_priority);
    constexpr int patience_ms = 500;
    if (bus.call(request, QDBus::Block, patience_ms).type() == QDBusMessage::ReplyMessage) {
      return true;
    }
  }
  realtime_kit_refused.store(true);
  return false;
}

// RealtimeKit is a round trip over the system bus, as long as half a second
// on a busy desktop: asked from a thread of its own, so the caller (a run's
// worker, about to make its first click) goes on at once and is raised as
// soon as the answer comes.
void ask_realtime_kit_aside(pid_t thread) {
  std::thread([thread] {
    if (!ask_realtime_kit(thread)) {
      pid_t asked = thread;
      realtime_thread.compare_exchange_strong(asked, 0);
    }
  }).detach();
}

}  // namespace

void run_this_thread_ahead_of_ordinary_work() noexcept {
  try {
    const pid_t thread = gettid();
    if (!limit_realtime_cpu()) {
      return;
    }
    realtime_thread.store(thread);
    if (set_realtime_ourselves(thread)) {
      return;
    }
    if (realtime_kit_refused.load()) {
      realtime_thread.store(0);
      return;
    }
    ask_realtime_kit_aside(thread);
  } catch (...) {
    // The thread runs as an ordinary one.
  }
}

}  // namespace tavori
