// The program's request to run at full speed on battery and keep its timer
// resolution, and what comes of it on systems that offer it or not.
#include "platform/win32/power_throttling.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tavori::win32::testing {
namespace {

// What SetProcessInformation was handed, for the stand-ins below.
struct Call {
  int count = 0;
  HANDLE process = nullptr;
  PROCESS_INFORMATION_CLASS information_class{};
  DWORD size = 0;
  PROCESS_POWER_THROTTLING_STATE state{};
};
Call last_call;

BOOL WINAPI recording_set_information(HANDLE process, PROCESS_INFORMATION_CLASS information_class,
                                      LPVOID information, DWORD size) {
  ++last_call.count;
  last_call.process = process;
  last_call.information_class = information_class;
  last_call.size = size;
  last_call.state = *static_cast<const PROCESS_POWER_THROTTLING_STATE*>(information);
  return TRUE;
}

BOOL WINAPI refusing_set_information(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD) {
  SetLastError(ERROR_INVALID_PARAMETER);  // as a system before Windows 10 1709 answers
  return FALSE;
}

// The values are Microsoft's documented ones, written out here so that a
// wrong constant in the program (a header's, or its own) shows.
TEST(PowerThrottling, TheRequestTakesSpeedAndTimerResolutionOutOfThrottling) {
  last_call = {};
  EXPECT_EQ(opt_out_of_power_throttling(&recording_set_information), ThrottlingOptOut::applied);
  ASSERT_EQ(last_call.count, 1);
  EXPECT_EQ(last_call.process, GetCurrentProcess());
  EXPECT_EQ(static_cast<int>(last_call.information_class), 4) << "ProcessPowerThrottling";
  EXPECT_EQ(last_call.size, 12u) << "three ULONGs";
  EXPECT_EQ(last_call.state.Version, 1u);
  EXPECT_EQ(last_call.state.ControlMask, 0x1u | 0x4u) << "execution speed, timer resolution";
  EXPECT_EQ(last_call.state.StateMask, 0u) << "both turned off";
}

TEST(PowerThrottling, ASystemWithoutTheFunctionOrThatRefusesIsNoFailure) {
  EXPECT_EQ(opt_out_of_power_throttling(nullptr), ThrottlingOptOut::not_offered);
  EXPECT_EQ(opt_out_of_power_throttling(&refusing_set_information), ThrottlingOptOut::refused);
}

// Whatever this system answers, the program asks without harm; the answer is
// printed for the record (Wine has the function but no power throttling).
TEST(PowerThrottling, TheSystemsOwnFunctionIsFoundAndAnswers) {
  const ThrottlingOptOut outcome = opt_this_process_out_of_power_throttling();
  const DWORD error = GetLastError();
  const char* names[] = {"applied", "not offered", "refused"};
  std::printf("power throttling opt-out on this system: %s (error %lu)\n",
              names[static_cast<int>(outcome)], error);
  EXPECT_NE(outcome, ThrottlingOptOut::not_offered) << "kernel32 has had it since Windows 8";
}

}  // namespace
}  // namespace tavori::win32::testing
