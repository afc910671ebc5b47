// A build without libei (Debian 12 has none): the portal's D-Bus input
// serves every desktop, and nothing here is ever constructed.
#include <unistd.h>

#include <stdexcept>

#include "platform/portal/ei_pointer.h"

namespace tavori::portal {

struct EiPointer::Link {};

bool EiPointer::available() {
  return false;
}

EiPointer::EiPointer(int eis_fd, std::function<void()> /*on_lost*/) {
  close(eis_fd);
  throw std::runtime_error("此版本的 Tavori 不含 libei。");
}

EiPointer::~EiPointer() = default;

int EiPointer::fd() const {
  return -1;
}

void EiPointer::dispatch() {}

void EiPointer::move_to(ScreenPos /*target*/) {
  throw std::runtime_error("此版本的 Tavori 不含 libei。");
}

void EiPointer::left_click() {
  throw std::runtime_error("此版本的 Tavori 不含 libei。");
}

}  // namespace tavori::portal
