#pragma once

#include <windows.h>

// What the tests that drive the real tavori.exe know of the desktop they set
// up and of the program's window.
namespace tavori::win32::testing {

// Where the other program's buttons are: well away from Tavori's window,
// which Windows places near the top left.
constexpr RECT other_program{700, 560, 1200, 900};
constexpr POINT delete_button{760, 610};
constexpr POINT confirm_button{1133, 871};

// The controls in the order the window creates them.
enum Control {
  targets_box,
  delete_caption,
  delete_value,
  delete_record,
  confirm_caption,
  confirm_value,
  confirm_record,
  settings_box,
  loop_count_caption,
  loop_count_field,
  loop_count_arrows,
  step_delay_caption,
  step_delay_field,
  step_delay_arrows,
  loop_delay_caption,
  loop_delay_field,
  loop_delay_arrows,
  jitter_caption,
  jitter_field,
  jitter_arrows,
  countdown_caption,
  countdown_field,
  countdown_arrows,
  actions_box,
  start_button,
  stop_button,
  test_button,
  status_line,
  hint,
  control_count
};

}  // namespace tavori::win32::testing
