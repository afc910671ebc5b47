#include "platform/portal/desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <cstdlib>

#include "platform/portal/key_hook.h"
#include "platform/portal/mouse.h"
#include "platform/portal/session.h"
#include "platform/portal/state.h"
#include "platform/qt/desktop_link.h"
#include "platform/qt/toolkit.h"

namespace tavori::portal {

namespace {

// One copy per session: the program's id as a well-known name on the session
// bus. A Wayland desktop lets no program raise another's window, so a second
// start can only tell the user where to look.
class Link final : public qt::DesktopLink {
 public:
  explicit Link(std::shared_ptr<State> state) : state_(std::move(state)) {}

  InstanceClaim take_single_instance() override {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr) {
      throw std::runtime_error("无法连接到桌面会话的 D-Bus。");
    }
    const auto reply = bus->registerService(QString::fromLatin1(app_id),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered
               ? InstanceClaim::this_copy
               : InstanceClaim::other_left_behind;
  }

  void start(std::function<void(const std::string&)> show_note) override {
    session_ = std::make_unique<Session>(state_, std::move(show_note));
    session_->begin();
  }

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<Session> session_;
};

}  // namespace

Desktop open_portal_desktop(int& argc, char** argv) {
  // The backend's window must be a Wayland one: an X11 window of ours would
  // take the hotkeys' focus rules of XWayland with it.
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  // Compositors match the window to the installed .desktop file by this id.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(app_id));
  auto state = std::make_shared<State>();
  Desktop desktop;
  desktop.mouse = std::make_shared<Mouse>(state);
  desktop.toolkit = std::make_unique<qt::Toolkit>(argc, argv, std::make_unique<Link>(state));
  desktop.key_hook = std::make_shared<KeyHook>(state);
  return desktop;
}

}  // namespace tavori::portal
