/*
 * Creates the D-Bus notifier, handing it a function that returns the session bus rather than the
 * connection itself.
 */
#include "ui/widgets/systemnotifier.h"

#include "core/platform/dbusnotifier_linux.h"

std::unique_ptr<DesktopNotifier> createSystemNotifier()
{
    return std::make_unique<DBusNotifier>([] { return QDBusConnection::sessionBus(); });
}
