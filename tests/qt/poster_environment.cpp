// The poster suite on the Qt toolkit, connected through xcb to an Xvfb of the
// test's own.

#include "tests/contracts/poster_environment.h"

#include <QApplication>
#include <QDialog>
#include <cstdlib>

#include "platform/linux_backends/openers.h"
#include "tests/support/xvfb_server.h"

namespace tavori::testing::contract {
namespace {

class QtPosterEnvironment final : public PosterEnvironment {
 public:
  QtPosterEnvironment() {
    setenv("DISPLAY", server_.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  ~QtPosterEnvironment() override { unsetenv("DISPLAY"); }

  std::unique_ptr<Toolkit> make_toolkit(int& argc, char** argv) override {
    return linux_backends::open_x11_toolkit(argc, argv);
  }

  void handle_pending_events() override {
    // Without an application there is nothing to handle, nor anything to handle it with.
    if (QCoreApplication::instance() != nullptr) {
      QApplication::processEvents();
    }
  }

  bool close_modal_dialog() override {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      return false;
    }
    dialog->accept();
    return true;
  }

 private:
  tavori::testing::XvfbServer server_;
};

}  // namespace

std::unique_ptr<PosterEnvironment> make_poster_environment() {
  return std::make_unique<QtPosterEnvironment>();
}

}  // namespace tavori::testing::contract
