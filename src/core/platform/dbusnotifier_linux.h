#pragma once

#include "core/platform/desktopnotifier.h"

#include <QDBusConnection>

// Notices through the freedesktop notification service (org.freedesktop.Notifications) on the
// given bus: the session bus normally, a private bus in tests. Calls are asynchronous, so a slow
// or missing service never holds the window.
class DBusNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    explicit DBusNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void notify(const DesktopNotice& notice) override;

private Q_SLOTS:
    // The service's ActionInvoked signal (QtDBus connects signals by signature only).
    void onActionInvoked(uint id, const QString& key);

private:
    QDBusConnection m_bus;
    // The id the service gave the last notice (0: none yet); it is replaced by the next one.
    uint m_lastId = 0;
};
