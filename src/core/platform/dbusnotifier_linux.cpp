/*
 * Shows desktop notices through asynchronous Notify calls on a bus that is connected at first use,
 * and turns the service's ActionInvoked signal into actionInvoked(). Only one call is outstanding
 * at a time. A notice given meanwhile waits in m_waiting, and a newer one overwrites it. The reply
 * handler stores the reply's id in m_lastId and then sends the waiting notice, passing that id so
 * it replaces the one before.
 */
#include "core/platform/dbusnotifier_linux.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The key of the notice's one action; "default" is also what a click on the notice itself sends.
const QString actionKey = QStringLiteral("default");

} // namespace

DBusNotifier::DBusNotifier(std::function<QDBusConnection()> connectBus, QObject* parent)
    : DesktopNotifier(parent)
    , m_connectBus(std::move(connectBus))
{
}

QDBusConnection& DBusNotifier::bus()
{
    if (!m_bus) {
        m_bus = m_connectBus();
        m_bus->connect(
            service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    }
    return *m_bus;
}

void DBusNotifier::notify(const DesktopNotice& notice)
{
    if (m_callPending)
        m_waiting = notice;
    else
        send(notice);
}

void DBusNotifier::send(const DesktopNotice& notice)
{
    m_callPending = true;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints;
    // Lets the desktop show the program's name and icon (the desktop file's id).
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.orvenna.Quaverly"));
    // Notify's arguments in order: application name, the id to replace (0 asks for a new notice),
    // icon, summary, body, actions as key and label pairs, hints, and a timeout of -1, which
    // leaves the duration to the service.
    call << QStringLiteral("Quaverly") << m_lastId << QStringLiteral("com.orvenna.Quaverly") << notice.title
         << notice.body << QStringList { actionKey, notice.actionLabel } << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isValid())
            m_lastId = reply.value();
        finished->deleteLater();
        // Cleared before the waiting notice goes out, since send() sets it again; a failed reply
        // keeps the previous m_lastId.
        m_callPending = false;
        if (m_waiting)
            send(*std::exchange(m_waiting, std::nullopt));
    });
}

void DBusNotifier::onActionInvoked(uint id, const QString& key)
{
    // An id of 0 never matches, so only a notice the service has confirmed can report its action.
    if (id != 0 && id == m_lastId && key == actionKey)
        Q_EMIT actionInvoked();
}
