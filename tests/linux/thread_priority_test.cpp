// The worker's request to run ahead of ordinary work, on this machine: what
// it gets where the user may set realtime itself (these tests run as root),
// that the limit on realtime CPU is always set first, and that a realtime
// thread that stops sleeping is put back among ordinary threads instead of
// holding a CPU.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/thread_priority.h"

namespace tavori::testing {
namespace {

struct ThreadState {
  int policy = -1;
  int priority = -1;
};

ThreadState this_thread_state() {
  sched_param param{};
  const int policy = sched_getscheduler(0);
  sched_getparam(0, &param);
  return {policy, param.sched_priority};
}

ThreadState state_of_a_thread_that_asked() {
  ThreadState state;
  std::thread([&state] {
    run_this_thread_ahead_of_ordinary_work();
    state = this_thread_state();
  }).join();
  return state;
}

TEST(ThreadPriority, WhereTheUserMayTheThreadGetsTheLowestRealtimeLevelWithinACpuLimit) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs the right to set realtime";
  }
  const ThreadState state = state_of_a_thread_that_asked();
  EXPECT_EQ(state.policy & ~SCHED_RESET_ON_FORK, SCHED_RR);
  EXPECT_NE(state.policy & SCHED_RESET_ON_FORK, 0) << "a child process would inherit it";
  EXPECT_EQ(state.priority, 1);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
  EXPECT_LE(limit.rlim_max, 200'000u);
  EXPECT_LT(limit.rlim_cur, limit.rlim_max) << "SIGXCPU comes before the kill";
  EXPECT_EQ(this_thread_state().policy, SCHED_OTHER) << "only the thread that asked";
}

// An ordinary user with no realtime rights and no RealtimeKit to ask (this
// machine has none): the thread goes on as before, at once.
TEST(ThreadPriority, WithoutTheRightTheThreadStaysOrdinary) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const passwd* nobody = getpwnam("nobody");
    const rlimit no_realtime{0, 0};
    if (nobody == nullptr || setrlimit(RLIMIT_RTPRIO, &no_realtime) != 0 ||
        setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
      _exit(3);
    }
    const auto started = std::chrono::steady_clock::now();
    const ThreadState state = state_of_a_thread_that_asked();
    const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(2);
    _exit(state.policy == SCHED_OTHER && quick ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become an ordinary user";
}

// A fault that kept the realtime thread running: past the soft limit it is
// an ordinary thread again and the process lives on.
TEST(ThreadPriority, ARealtimeThreadThatNeverSleepsIsPutBackAmongOrdinaryThreads) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs the right to set realtime";
  }
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    bool demoted = false;
    std::thread([&demoted] {
      run_this_thread_ahead_of_ordinary_work();
      if ((sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) != SCHED_RR) {
        return;
      }
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!demoted && std::chrono::steady_clock::now() < give_up) {
        demoted = sched_getscheduler(0) == SCHED_OTHER;
      }
    }).join();
    _exit(demoted ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tavori::testing
