#include <QDBusConnection>
#include <QFileInfo>
#include <QLibraryInfo>

#include "platform/portal/offer.h"
#include "platform/portal/request.h"

namespace tavori::portal {

bool offers_remote_control() {
  constexpr uint cursor_as_metadata = 4;
  constexpr uint pointer_device = 2;
  bool offered = false;
  {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tavori-offer"));
    if (bus.isConnected()) {
      const QString remote = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
      const QString cast = QStringLiteral("org.freedesktop.portal.ScreenCast");
      const QString shortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
      offered = (portal_property(bus, remote, QStringLiteral("AvailableDeviceTypes")).toUInt() &
                 pointer_device) != 0 &&
                (portal_property(bus, cast, QStringLiteral("AvailableCursorModes")).toUInt() &
                 cursor_as_metadata) != 0 &&
                portal_property(bus, shortcuts, QStringLiteral("version")).toUInt() >= 1;
    }
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("tavori-offer"));
  return offered;
}

bool has_wayland_window_plugin() {
  const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/";
  return QFileInfo::exists(platforms + "libqwayland-generic.so") ||
         QFileInfo::exists(platforms + "libqwayland.so");
}

}  // namespace tavori::portal
