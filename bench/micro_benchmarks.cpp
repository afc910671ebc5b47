// Micro-benchmarks for the parts that make up the end-to-end figures: what
// the core does per round, how long a wait oversleeps, and what one move and
// click costs against a real X server.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <time.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "app/run_shared.h"
#include "app/tavori_app.h"
#include "bench/markdown_reporter.h"
#include "platform/mouse.h"
#include "platform/precise_wait.h"
#include "platform/x11/mouse.h"
#include "tests/core/app_access.h"
#include "tests/fakes/fake_mouse.h"
#include "tests/fakes/fake_toolkit.h"
#include "tests/fakes/fake_wait.h"
#include "tests/support/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Read at the start of every round, the test round included.
void BM_ReadStepDelay(benchmark::State& state) {
  tavori::SettingsStore store;
  store.set_text(tavori::Setting::step_delay, "0.3");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.read_seconds(tavori::Setting::step_delay));
  }
}
BENCHMARK(BM_ReadStepDelay);

// A whole round with nothing outside the core: two setting reads, the
// targets, two zero waits, two moves and two clicks on the fakes. The fake
// mouse keeps every action, hence the bounded iteration count.
void BM_RoundOnFakes(benchmark::State& state) {
  auto shared = std::make_shared<tavori::RunShared>();
  shared->mouse = std::make_shared<tavori::testing::FakeMouse>();
  shared->wait = std::make_shared<tavori::testing::FakeWait>();
  shared->poster = std::make_shared<tavori::testing::FakePoster>();
  shared->draw = tavori::system_random_draw();
  shared->store.set_text(tavori::Setting::step_delay, "0");
  shared->store.set_delete_target({812, 455});
  shared->store.set_confirm_target({1003, 322});
  for (auto _ : state) {
    tavori::testing::TavoriAppTestAccess::do_one_round(*shared);
  }
}
BENCHMARK(BM_RoundOnFakes)->Iterations(100000);

// How far past its deadline the program's wait returns; the argument is the
// asked time in µs.
void BM_PreciseWait(benchmark::State& state) {
  const auto wait = tavori::make_precise_wait();
  const double asked_s = static_cast<double>(state.range(0)) / 1e6;
  double total_over_us = 0;
  double max_over_us = 0;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    wait->wait(asked_s);
    const double over_us =
        std::chrono::duration<double, std::micro>(Clock::now() - begin).count() - asked_s * 1e6;
    total_over_us += over_us;
    max_over_us = std::max(max_over_us, over_us);
  }
  state.counters["oversleep_us"] = total_over_us / static_cast<double>(state.iterations());
  state.counters["max_oversleep_us"] = max_over_us;
}
BENCHMARK(BM_PreciseWait)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The same waits as one plain sleep to the deadline with the smallest timer
// slack: how late this machine wakes a sleeper, which the program's wait
// covers by finishing awake.
void BM_KernelSleep(benchmark::State& state) {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const auto asked = std::chrono::microseconds(state.range(0));
  double total_over_us = 0;
  double max_over_us = 0;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    const auto deadline =
        std::chrono::duration_cast<std::chrono::nanoseconds>((begin + asked).time_since_epoch())
            .count();
    const timespec at{static_cast<time_t>(deadline / 1'000'000'000),
                      static_cast<long>(deadline % 1'000'000'000)};
    // steady_clock is CLOCK_MONOTONIC on Linux.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    const double over_us =
        std::chrono::duration<double, std::micro>(Clock::now() - begin - asked).count();
    total_over_us += over_us;
    max_over_us = std::max(max_over_us, over_us);
  }
  state.counters["oversleep_us"] = total_over_us / static_cast<double>(state.iterations());
  state.counters["max_oversleep_us"] = max_over_us;
}
BENCHMARK(BM_KernelSleep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One request answered by a private Xvfb: the unit the X11 mouse pays in.
void BM_XRoundTrip(benchmark::State& state) {
  tavori::testing::XvfbServer server;
  Display* display = XOpenDisplay(server.display().c_str());
  if (display == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  for (auto _ : state) {
    XSync(display, False);
  }
  XCloseDisplay(display);
}
BENCHMARK(BM_XRoundTrip)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A round with no delays through the real X11 mouse on a private Xvfb, with
// the corner watch on as a run has it: what bounds the speed figure.
void BM_X11ClickAtRoundOnXvfb(benchmark::State& state) {
  tavori::testing::XvfbServer server;
  setenv("DISPLAY", server.display().c_str(), 1);
  const auto mouse = tavori::x11::make_mouse();
  mouse->enable_fail_safe();
  mouse->watch_corners();
  for (auto _ : state) {
    mouse->click_at({812, 455});
    mouse->click_at({1003, 322});
  }
}
BENCHMARK(BM_X11ClickAtRoundOnXvfb)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One click after a pause, as in a run with a step delay: the X server and
// this process have both gone to sleep and must wake for the round trip.
// Only the click is timed.
void BM_X11ClickAfterPause(benchmark::State& state) {
  tavori::testing::XvfbServer server;
  setenv("DISPLAY", server.display().c_str(), 1);
  const auto mouse = tavori::x11::make_mouse();
  mouse->enable_fail_safe();
  mouse->watch_corners();
  const auto wait = tavori::make_precise_wait();
  const double pause_s = static_cast<double>(state.range(0)) / 1e3;
  bool at_delete = false;
  for (auto _ : state) {
    wait->wait(pause_s);
    const Clock::time_point begin = Clock::now();
    at_delete = !at_delete;
    mouse->click_at(at_delete ? tavori::ScreenPos{812, 455} : tavori::ScreenPos{1003, 322});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
  }
}
BENCHMARK(BM_X11ClickAfterPause)
    ->ArgNames({"pause_ms"})
    ->Args({0})
    ->Args({20})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// As BENCHMARK_MAIN, plus --markdown for the report's table.
int main(int argc, char** argv) {
  bool markdown = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--markdown") == 0) {
      markdown = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  tavori::bench::MarkdownReporter reporter;
  const std::size_t ran =
      markdown ? benchmark::RunSpecifiedBenchmarks(&reporter) : benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ran > 0 ? 0 : 1;
}
