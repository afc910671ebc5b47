#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/tavori_app.h"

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
    auto mouse = make_mouse();
    mouse->enable_fail_safe();
    auto toolkit = make_toolkit(argc, argv);
    auto root = toolkit->create_window();
    try {
      toolkit->set_theme("clam");
    } catch (...) {
      // The default look serves just as well.
    }
    TavoriApp app(*root, Facilities{*toolkit, mouse, make_key_hook(), make_precise_wait()});
    toolkit->run();
    end_process(EXIT_SUCCESS);  // before anything the workers share is destroyed
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavori: %s\n", error.what());
  }
  end_process(EXIT_FAILURE);
}
