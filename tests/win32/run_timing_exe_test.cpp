// tavori.exe's clicks at short delays, under Wine: every one arrives, on its
// pixel and in order, and none sooner after the one before than the run asked,
// by the system's own stamps on the presses; and so do those of a minimal
// reference clicker run on the same targets right after. Prints, for both,
// how much later than asked the clicks arrive, by a fine clock where the
// click log receives them, and the processor time per round. Neither figure
// is held to a bound: Wine on a shared machine gives no bound that could not
// fail by chance. scripts/bench runs it with more rounds (TAVORI_TIMING_ROUNDS)
// and puts what it prints into the report.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "tests/win32/support/click_log_window.h"
#include "tests/win32/support/host.h"
#include "tests/win32/support/native_window.h"
#include "tests/win32/support/program_process.h"
#include "tests/win32/support/synthetic_keys.h"
#include "tests/win32/support/tavori_exe_fixture.h"
#include "tests/win32/support/tavori_exe_window.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int default_rounds = 40;
constexpr int step_delay_ms = 50;
constexpr int interval_ms = 100;

// What the run waits between click `i` (counted from 0) and the one before:
// the step delay within a round; between rounds, the interval and then the
// step delay of the next round's first click.
int asked_gap_ms(size_t i) {
  return i % 2 == 1 ? step_delay_ms : interval_ms + step_delay_ms;
}

// How many rounds each clicker runs: TAVORI_TIMING_ROUNDS when set. The
// system counts another process's CPU time in 10 ms ticks, so a figure per
// round needs more rounds than the check does.
std::optional<int> rounds_asked() {
  const char* text = std::getenv("TAVORI_TIMING_ROUNDS");
  if (text == nullptr || *text == '\0') {
    return default_rounds;
  }
  char* end = nullptr;
  const long asked = std::strtol(text, &end, 10);
  if (*end != '\0' || asked < 1 || asked > 2000) {
    return std::nullopt;
  }
  return static_cast<int>(asked);
}

struct Spread {
  double mean;
  double p50;
  double p99;
  double max;
};

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto at = [&](double quantile) {
    const auto rank = static_cast<size_t>(std::ceil(quantile * static_cast<double>(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
  };
  const double sum = std::accumulate(values.begin(), values.end(), 0.0);
  return {sum / static_cast<double>(values.size()), at(0.5), at(0.99), values.back()};
}

void print_spread(const char* what, const Spread& spread) {
  std::printf("%s: mean %.2f ms, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", what, spread.mean,
              spread.p50, spread.p99, spread.max);
}

// How much later than asked each click came after the one before, by the
// system's stamps and as received, for the `count` presses from `first` on; checks on
// the way that each landed on its target, in order, and no wait was cut short.
struct Excess {
  std::vector<double> stamped;
  std::vector<double> received;
};

Excess excess_of(const std::vector<ClickLogWindow::Event>& presses, size_t first, size_t count,
                 POINT first_target, POINT second_target) {
  Excess excess;
  for (size_t i = first; i < first + count; ++i) {
    const size_t in_run = i - first;
    SCOPED_TRACE(::testing::Message() << "click " << in_run);
    const POINT target = in_run % 2 == 0 ? first_target : second_target;
    EXPECT_EQ(presses[i].button, ClickLogWindow::Button::primary);
    EXPECT_EQ(presses[i].screen.x, target.x);
    EXPECT_EQ(presses[i].screen.y, target.y);
    if (in_run == 0) {
      continue;
    }
    // Both stamps are whole milliseconds of one clock, so a wait served in
    // full never shows as less than the asked whole milliseconds.
    const auto stamped_gap = static_cast<LONG>(static_cast<DWORD>(presses[i].message_time) -
                                               static_cast<DWORD>(presses[i - 1].message_time));
    EXPECT_GE(stamped_gap, asked_gap_ms(in_run)) << "a wait cut short";
    excess.stamped.push_back(stamped_gap - asked_gap_ms(in_run));
    excess.received.push_back(Milliseconds(presses[i].received - presses[i - 1].received).count() -
                              asked_gap_ms(in_run));
  }
  return excess;
}

void print_excess(const char* who, const Excess& excess) {
  std::printf("%s, %zu gaps:\n", who, excess.received.size());
  print_spread("  gap excess as received", spread_of(excess.received));
  print_spread("  gap excess by the system's stamps (whole ms)", spread_of(excess.stamped));
}

void print_cpu(const char* who, const char* span, int rounds,
               std::optional<std::chrono::nanoseconds> before,
               std::optional<std::chrono::nanoseconds> after) {
  if (!before || !after) {
    std::printf("%s's CPU time: not known, GetProcessTimes failed\n", who);
  } else if (*after == 0ns) {
    std::printf("%s's CPU time: not known, the system reports 0 for another process\n", who);
  } else {
    // Wine reads another process's time from the kernel, in 10 ms ticks.
    const Milliseconds used = *after - *before;
    std::printf("%s's CPU time %s: %.2f ms, %.3f ms a round%s\n", who, span, used.count(),
                used.count() / rounds,
                running_under_wine() ? " (Wine counts it in 10 ms ticks)" : "");
  }
}

using RunTimingExe = TavoriExeTest;

// tavori.exe's run first, then the reference clicker's on the same targets
// and timings, into the same click log.
TEST_F(RunTimingExe, ShortDelaysAreNeverCutShortAndEveryClickLandsInOrder) {
  const std::optional<int> asked = rounds_asked();
  ASSERT_TRUE(asked) << "TAVORI_TIMING_ROUNDS is no whole number from 1 to 2000";
  const int rounds = *asked;
  // Each clicker's run, with room for a slow start.
  const auto run_time = 30s + rounds * std::chrono::milliseconds(interval_ms + 2 * step_delay_ms);
  set_text_of(control(loop_count_field), std::to_wstring(rounds));
  set_text_of(control(step_delay_field), L"0.05");
  set_text_of(control(loop_delay_field), L"0.1");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());

  const auto cpu_at_start = tavori.cpu_time();
  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(wait_for_presses(2 * rounds, run_time))
      << "presses received: " << other.presses().size();
  const auto cpu_at_last_click = tavori.cpu_time();
  ASSERT_TRUE(wait_for_text(status_line, L"状态：空闲"));
  ASSERT_EQ(other.presses().size(), 2u * rounds) << "not one click more than asked";

  const std::wstring arguments =
      std::to_wstring(delete_button.x) + L" " + std::to_wstring(delete_button.y) + L" " +
      std::to_wstring(confirm_button.x) + L" " + std::to_wstring(confirm_button.y) + L" " +
      std::to_wstring(rounds) + L" " + std::to_wstring(step_delay_ms) + L" " +
      std::to_wstring(interval_ms);
  ProgramProcess reference(REFERENCE_CLICKER_PATH, arguments);
  ASSERT_TRUE(wait_for_presses(2 * rounds + 1, 30s)) << "the reference clicker clicked nothing";
  const auto reference_cpu_at_first_click = reference.cpu_time();
  ASSERT_TRUE(wait_for_presses(4 * rounds, run_time))
      << "presses received: " << other.presses().size();
  ASSERT_EQ(reference.wait_for_exit(10s), std::optional<DWORD>(0));
  const auto reference_cpu_at_end = reference.cpu_time();

  const std::vector<ClickLogWindow::Event> presses = other.presses();
  ASSERT_EQ(presses.size(), 4u * rounds) << "not one click more than asked";
  std::printf("%d rounds at %d ms steps and %d ms intervals\n", rounds, step_delay_ms, interval_ms);
  {
    SCOPED_TRACE("tavori.exe");
    print_excess("tavori.exe", excess_of(presses, 0, 2 * rounds, delete_button, confirm_button));
  }
  {
    SCOPED_TRACE("reference clicker");
    print_excess("reference clicker",
                 excess_of(presses, 2 * rounds, 2 * rounds, delete_button, confirm_button));
  }
  print_cpu("tavori.exe", "from F8 to the last click", rounds, cpu_at_start, cpu_at_last_click);
  print_cpu("the reference clicker", "from its first click to its end", rounds,
            reference_cpu_at_first_click, reference_cpu_at_end);
}

}  // namespace
}  // namespace tavori::win32::testing
