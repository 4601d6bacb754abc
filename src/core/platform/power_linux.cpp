/*
 * Powers off by calling logind's Manager.PowerOff on the system bus.
 */
#include "core/platform/power.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

// systemd-logind decides whether this user may power off (polkit); we do not ask interactively.
class LogindPowerControl final : public PowerControl {
public:
    bool powerOff() override
    {
        QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
        // With no system bus or no logind service, this answers false without calling.
        if (!manager.isValid())
            return false;
        // The false argument is the interactive flag, so polkit grants or refuses at once; an
        // error reply makes isValid() false.
        const QDBusReply<void> reply = manager.call(QStringLiteral("PowerOff"), false);
        return reply.isValid();
    }
};

} // namespace

std::unique_ptr<PowerControl> createSystemPowerControl()
{
    return std::make_unique<LogindPowerControl>();
}
