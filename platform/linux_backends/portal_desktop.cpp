#include "platform/linux_backends/openers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <cstdlib>

#include "platform/portal/key_hook.h"
#include "platform/portal/mouse.h"
#include "platform/portal/offer.h"
#include "platform/portal/session.h"
#include "platform/portal/state.h"
#include "platform/qt/desktop_link.h"
#include "platform/qt/toolkit.h"

namespace tavori::linux_backends {

namespace {

// One copy per session: the program's id as a well-known name on the session
// bus. A Wayland desktop lets no program raise another's window, so a second
// start can only tell the user where to look.
class PortalLink final : public qt::DesktopLink {
 public:
  explicit PortalLink(std::shared_ptr<portal::State> state) : state_(std::move(state)) {}

  InstanceClaim take_single_instance() override {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr) {
      throw std::runtime_error("无法连接到桌面会话的 D-Bus。");
    }
    const auto reply = bus->registerService(QString::fromLatin1(portal::app_id),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered
               ? InstanceClaim::this_copy
               : InstanceClaim::other_left_behind;
  }

  void start(std::function<void(const std::string&)> show_note) override {
    session_ = std::make_unique<portal::Session>(state_, std::move(show_note));
    session_->begin();
  }

 private:
  std::shared_ptr<portal::State> state_;
  std::unique_ptr<portal::Session> session_;
};

}  // namespace

Desktop open_portal_desktop(int& argc, char** argv) {
  // The backend's window must be a Wayland one: an X11 window of ours would
  // take the hotkeys' focus rules of XWayland with it.
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  // Compositors match the window to the installed .desktop file by this id.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(portal::app_id));
  auto state = std::make_shared<portal::State>();
  Desktop desktop;
  desktop.mouse = std::make_shared<portal::Mouse>(state);
  desktop.toolkit = std::make_unique<qt::Toolkit>(argc, argv, std::make_unique<PortalLink>(state));
  desktop.key_hook = std::make_shared<portal::KeyHook>(state);
  return desktop;
}

}  // namespace tavori::linux_backends
