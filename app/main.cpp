#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/tavori_app.h"
#include "platform/desktop.h"
#include "platform/shared/stderr_note.h"
#include "platform/startup_failure.h"
#include "platform/thread_priority.h"

namespace {

using tavori::ThreadLauncher;

// A run's clicks keep their time with other work on the machine only if its
// worker is woken on time.
ThreadLauncher timely_thread_launcher() {
  return [](std::function<void()> body) {
    return std::thread([body = std::move(body)] {
      tavori::run_this_thread_ahead_of_ordinary_work();
      body();
    });
  };
}

// Detached workers may still be waiting: end the process without running
// static destructors under them.
[[noreturn]] void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavori;
  try {
    Desktop desktop = open_desktop(argc, argv);
    desktop.mouse->enable_fail_safe();
    Toolkit* toolkit = desktop.toolkit.get();
    // Two copies would both record and both click: every round would run twice.
    // The check comes before anything starts a key hook.
    switch (toolkit->take_single_instance()) {
      case InstanceClaim::this_copy:
        break;
      case InstanceClaim::other_brought_forward:
        // Someone who started this from a terminal learns why no window came.
        note_on_stderr(
            "Tavori 已在运行，已将它的窗口调到前面。/ "
            "Tavori is already running; its window has been brought to the front.");
        end_process(EXIT_SUCCESS);
      case InstanceClaim::other_not_answering:
        report_before_exit(
            "Tavori 已在运行，但没有响应，无法将它的窗口调到前面。请等它恢复，或结束它后再启动。",
            "Tavori is already running but does not respond, so its window cannot be brought "
            "to the front. Wait for it to recover, or end it and start Tavori again.");
        end_process(EXIT_FAILURE);
      case InstanceClaim::other_elevated:
        report_before_exit(
            "已有一个以管理员身份运行的 Tavori 在运行，这个 Tavori 无法把它的窗口调到前面。"
            "请在任务栏中切换到它。",
            "A Tavori started as administrator is already running, and this one may not bring "
            "its window to the front: switch to it in the taskbar.");
        end_process(EXIT_SUCCESS);
      case InstanceClaim::other_not_elevated:
        report_before_exit(
            "Tavori 已在运行，但不是以管理员身份运行的，已将它的窗口调到前面。"
            "请先关闭它，再以管理员身份启动 Tavori。",
            "Tavori is already running, but not as administrator; its window has been brought "
            "to the front. Close it first, then start Tavori as administrator again.");
        end_process(EXIT_FAILURE);
      case InstanceClaim::other_left_behind:
        report_before_exit(
            "Tavori 已在运行。这个桌面不允许把它的窗口调到前面，请在任务栏或窗口列表中切换到它。",
            "Tavori is already running. This desktop does not let its window be brought to the "
            "front: switch to it in the taskbar or window list.");
        end_process(EXIT_SUCCESS);
    }
    auto root = toolkit->create_window();
    try {
      toolkit->set_theme(Theme::clam);
    } catch (...) {
      // The default look serves just as well.
    }
    TavoriApp app(*root, Facilities{*toolkit, desktop.mouse, desktop.key_hook, make_precise_wait(),
                                    system_random_draw(), timely_thread_launcher()});
    toolkit->run();
    end_process(EXIT_SUCCESS);  // before anything the workers share is destroyed
  } catch (const std::exception& error) {
    report_startup_failure(error.what());
  }
  end_process(EXIT_FAILURE);
}
