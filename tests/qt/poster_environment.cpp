// The poster suite on the Qt toolkit, on Qt's offscreen platform.

#include "tests/contracts/poster_environment.h"

#include <QApplication>
#include <QDialog>

namespace tavori::contract {
namespace {

class QtPosterEnvironment final : public PosterEnvironment {
 public:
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
};

}  // namespace

std::unique_ptr<PosterEnvironment> make_poster_environment() {
  return std::make_unique<QtPosterEnvironment>();
}

}  // namespace tavori::contract
