// The Unity launcher entry signal: KDE's task manager, Dash to Dock, Plank and others read it
// from the session bus and draw the progress over the program's icon. A desktop without such a
// dock simply has no listener; nothing waits for an answer.

#include "core/platform/launcherprogress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

class UnityLauncherProgress final : public LauncherProgress {
public:
    void show(double fraction) override { send(qBound(0.0, fraction, 1.0), true); }
    void hide() override { send(m_lastFraction, false); }

private:
    void send(double fraction, bool visible)
    {
        // A whole percent is as fine as a dock draws: fewer messages on the bus.
        const int percent = qRound(fraction * 100);
        if (visible == m_visible && percent == m_lastPercent)
            return;
        m_visible = visible;
        m_lastPercent = percent;
        m_lastFraction = fraction;
        QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/orvenna/Quaverly/LauncherEntry"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
        update << QStringLiteral("application://com.orvenna.Quaverly.desktop")
               << QVariantMap { { QStringLiteral("progress"), fraction },
                      { QStringLiteral("progress-visible"), visible } };
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            bus.send(update);
    }

    bool m_visible = false;
    int m_lastPercent = -1;
    double m_lastFraction = 0.0;
};

} // namespace

std::unique_ptr<LauncherProgress> makeLauncherProgress()
{
    return std::make_unique<UnityLauncherProgress>();
}
