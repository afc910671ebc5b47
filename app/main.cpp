#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/tavori_app.h"
#include "platform/desktop.h"
#include "platform/startup_failure.h"

namespace {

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
    if (!toolkit->take_single_instance()) {
      end_process(EXIT_SUCCESS);  // the running copy's window is in front now
    }
    auto root = toolkit->create_window();
    try {
      toolkit->set_theme("clam");
    } catch (...) {
      // The default look serves just as well.
    }
    TavoriApp app(*root,
                  Facilities{*toolkit, desktop.mouse, desktop.key_hook, make_precise_wait()});
    toolkit->run();
    end_process(EXIT_SUCCESS);  // before anything the workers share is destroyed
  } catch (const std::exception& error) {
    report_startup_failure(error.what());
  }
  end_process(EXIT_FAILURE);
}
