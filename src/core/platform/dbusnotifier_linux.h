#pragma once

#include "core/platform/desktopnotifier.h"

#include <QDBusConnection>

#include <functional>
#include <optional>

// Notices through the freedesktop notification service (org.freedesktop.Notifications) on a
// bus: the session bus normally, a private bus in tests. The bus is connected at the first
// notice, so a program that never notifies never pays for it at start; the calls themselves are
// asynchronous, so a slow or missing service never holds the window.
class DBusNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    explicit DBusNotifier(std::function<QDBusConnection()> connectBus, QObject* parent = nullptr);

    void notify(const DesktopNotice& notice) override;

private Q_SLOTS:
    // The service's ActionInvoked signal (QtDBus connects signals by signature only).
    void onActionInvoked(uint id, const QString& key);

private:
    QDBusConnection& bus();
    void send(const DesktopNotice& notice);

    std::function<QDBusConnection()> m_connectBus;
    std::optional<QDBusConnection> m_bus;
    // The id the service gave the last notice (0: none yet); it is replaced by the next one.
    uint m_lastId = 0;
    // A notice waits while the service has not yet answered for the one before it: only the
    // answer's id lets it replace that one instead of piling up.
    bool m_callPending = false;
    std::optional<DesktopNotice> m_waiting;
};
