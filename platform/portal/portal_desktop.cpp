#include "platform/portal/portal_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <cstdlib>

#include "platform/portal/portal_mouse.h"
#include "platform/portal/portal_session.h"
#include "platform/portal/portal_state.h"
#include "platform/qt/desktop_link.h"
#include "platform/qt/toolkit.h"

namespace tavori::portal {

namespace {

// The hotkeys arrive as the GlobalShortcuts portal's Activated signals, on the
// UI thread; the hook only hands them on. Nothing but F6 to F9 is ever bound,
// so no other key reaches the program at all.
class PortalKeyHook final : public KeyHook {
 public:
  explicit PortalKeyHook(std::shared_ptr<PortalState> state) : state_(std::move(state)) {}

  void start(std::function<void(Key)> on_press) override { state_->listen(std::move(on_press)); }
  void stop() override { state_->listen({}); }

 private:
  std::shared_ptr<PortalState> state_;
};

// One copy per session: the program's id as a well-known name on the session
// bus. A Wayland desktop lets no program raise another's window, so a second
// start just ends.
class PortalLink final : public qt::DesktopLink {
 public:
  explicit PortalLink(std::shared_ptr<PortalState> state) : state_(std::move(state)) {}

  bool take_single_instance() override {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus == nullptr) {
      throw std::runtime_error("无法连接到桌面会话的 D-Bus。");
    }
    const auto reply = bus->registerService(QString::fromLatin1(app_id),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  }

  void start(std::function<void(const std::string&)> show_note) override {
    session_ = std::make_unique<PortalSession>(state_, std::move(show_note));
    session_->begin();
  }

 private:
  std::shared_ptr<PortalState> state_;
  std::unique_ptr<PortalSession> session_;
};

}  // namespace

Desktop open_portal_desktop(int& argc, char** argv) {
  // The backend's window must be a Wayland one: an X11 window of ours would
  // take the hotkeys' focus rules of XWayland with it.
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  // Compositors match the window to the installed .desktop file by this id.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(app_id));
  auto state = std::make_shared<PortalState>();
  Desktop desktop;
  desktop.mouse = std::make_shared<PortalMouse>(state);
  desktop.toolkit =
      std::make_unique<qt::QtToolkit>(argc, argv, std::make_unique<PortalLink>(state));
  desktop.key_hook = std::make_shared<PortalKeyHook>(state);
  return desktop;
}

}  // namespace tavori::portal
