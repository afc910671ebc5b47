// A tavori.exe whose key hook Windows took away, as it does without a word
// when a hook once answered too slowly: F9 still stops a run, because the
// program puts in a fresh hook every second. The copy of the program under
// test has a listener linked in (hook_removal_listener.cpp) through which
// the test takes the hook away.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "tests/win32/hook_removal_events.h"
#include "tests/win32/support/tavori_exe_fixture.h"

namespace tavori::win32::testing {
namespace {

using namespace std::chrono_literals;

class TavoriExeHookRemoval : public TavoriExeTest {
 protected:
  // Returns once the program's hook is out of the chain.
  bool take_the_hook_away() {
    const HANDLE request =
        OpenEventW(EVENT_MODIFY_STATE, FALSE, hook_removal_request_name(tavori.id()).c_str());
    const HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, hook_removal_done_name(tavori.id()).c_str());
    const bool removed = request != nullptr && done != nullptr && SetEvent(request) &&
                         WaitForSingleObject(done, 5000) == WAIT_OBJECT_0;
    for (const HANDLE event : {request, done}) {
      if (event != nullptr) {
        CloseHandle(event);
      }
    }
    return removed;
  }

  bool idle_within(std::chrono::milliseconds timeout) {
    return wait_for_text(status_line, L"状态：空闲", timeout);
  }
};

TEST_F(TavoriExeHookRemoval, F9StopsARunAfterWindowsTookTheHookAway) {
  set_text_of(control(loop_count_field), L"100");
  set_text_of(control(step_delay_field), L"0");
  set_text_of(control(loop_delay_field), L"0.5");
  set_text_of(control(countdown_field), L"0");
  ASSERT_NO_FATAL_FAILURE(record_both_targets());
  ASSERT_TRUE(tap_key(VK_F8));
  ASSERT_TRUE(wait_for_presses(2)) << "the first round";

  ASSERT_TRUE(take_the_hook_away()) << "the program's test listener did not answer";
  ASSERT_TRUE(tap_key(VK_F9));
  EXPECT_FALSE(idle_within(300ms)) << "the hook was still in place";

  // Within a second the program has a fresh hook; the user presses F9 again.
  bool stopped = false;
  for (int press = 0; press < 25 && !stopped; ++press) {
    ASSERT_TRUE(tap_key(VK_F9));
    stopped = idle_within(200ms);
  }
  ASSERT_TRUE(stopped) << "F9 did nothing five seconds after the hook was taken away";
  const size_t clicks = other.presses().size();
  pump_for(1200ms);
  EXPECT_EQ(other.presses().size(), clicks) << "no round after the stop";
}

}  // namespace
}  // namespace tavori::win32::testing
