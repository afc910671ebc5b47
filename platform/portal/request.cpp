#include "platform/portal/request.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <atomic>

namespace tavori::portal {

namespace {

// The Request object's path is fixed by the portal's rules: the caller's
// unique name without the colon, dots as underscores, then the token.
QString request_path(const QDBusConnection& bus, const QString& token) {
  QString sender = bus.baseService();
  sender.remove(0, 1).replace('.', '_');
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// Receives one Response and then goes.
class ResponseReceiver final : public QObject {
  Q_OBJECT

 public:
  ResponseReceiver(QDBusConnection bus, QString path, QObject* context,
                   std::function<void(const Answer&)> done)
      : QObject(context), bus_(std::move(bus)), path_(std::move(path)), done_(std::move(done)) {}

  bool subscribe() {
    return bus_.connect(portal_service, path_, QStringLiteral("org.freedesktop.portal.Request"),
                        QStringLiteral("Response"), this, SLOT(on_response(uint, QVariantMap)));
  }

  void finish(const Answer& answer) {
    if (finished_) {
      return;
    }
    finished_ = true;
    bus_.disconnect(portal_service, path_, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), this, SLOT(on_response(uint, QVariantMap)));
    const auto done = std::move(done_);
    deleteLater();
    done(answer);
  }

 public slots:
  void on_response(uint code, const QVariantMap& results) { finish({code, results, {}}); }

 private:
  QDBusConnection bus_;
  QString path_;
  std::function<void(const Answer&)> done_;
  bool finished_ = false;
};

}  // namespace

QVariant portal_property(QDBusConnection bus, const QString& interface, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      portal_service, portal_path, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get.setArguments({interface, name});
  const QDBusMessage reply = bus.call(get, QDBus::Block, portal_answer_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return {};
  }
  return reply.arguments().first().value<QDBusVariant>().variant();
}

QDBusConnection portal_bus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                       QStringLiteral("tavori-portal"));
}

QString unique_token(const char* kind) {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("tavori_%1_%2").arg(QLatin1String(kind)).arg(++counter);
}

void request(QDBusConnection bus, const QString& interface, const QString& method,
             QVariantList arguments, QObject* context, std::function<void(const Answer&)> done) {
  const QString token = unique_token("request");
  QVariantMap options = arguments.takeLast().toMap();
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);

  auto* receiver = new ResponseReceiver(bus, request_path(bus, token), context, std::move(done));
  if (!receiver->subscribe()) {
    receiver->finish({2, {}, QStringLiteral("无法订阅桌面门户的应答")});
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(portal_service, portal_path, interface, method);
  call.setArguments(arguments);
  // The dialog may wait for the user as long as it likes; only the call's own
  // reply (the request object) is bounded.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 30000), receiver);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver, [receiver, watcher] {
    watcher->deleteLater();
    if (watcher->isError()) {
      receiver->finish({2, {}, watcher->error().message()});
    }
  });
}

}  // namespace tavori::portal

#include "request.moc"
