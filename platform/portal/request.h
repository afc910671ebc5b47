#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace tavori::portal {

inline const QString portal_service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");

// The session bus connection the program talks to the portals on. The portal
// ties a connection to the program's id at the connection's first call to it,
// and Qt's own platform code asks the portal things on the shared session bus
// connection as it starts, so the registration gets a connection of its own.
QDBusConnection portal_bus();

// How a portal request ended: 0 granted, 1 refused by the user, 2 anything else.
struct Answer {
  uint code = 2;
  QVariantMap results;
  QString error;  // the D-Bus error when the call itself failed
};
inline constexpr uint answer_refused = 1;

// Calls a portal method that answers later through a Request object's
// Response signal (the desktop may first show the user a dialog). The last
// of `arguments` is the options map; the handle token is added to it. The
// subscription is made before the call so that no answer is missed. `done`
// runs once on the thread of `context`, unless `context` is gone by then.
void request(QDBusConnection bus, const QString& interface, const QString& method,
             QVariantList arguments, QObject* context, std::function<void(const Answer&)> done);

// How long a blocking question to the portal may wait: a portal that does
// not answer in this time counts as absent.
constexpr int portal_answer_timeout_ms = 5000;

// A property of the portal (such as an interface's "version"); invalid when
// the portal lacks it or does not answer within a few seconds, which counts
// as absent.
QVariant portal_property(QDBusConnection bus, const QString& interface, const QString& name);

// A token no other request of this process used.
QString unique_token(const char* kind);

}  // namespace tavori::portal
