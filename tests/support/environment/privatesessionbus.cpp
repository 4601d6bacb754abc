/*
 * Runs a dbus-daemon session bus whose socket lives in the object's temporary folder; start
 * launches it and reads the address it prints, and the destructor ends it.
 */
#include "environment/privatesessionbus.h"

#include <QDeadlineTimer>

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
}

bool PrivateSessionBus::start()
{
    if (!m_folder.isValid())
        return false;
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
        QStringLiteral("--address=unix:dir=") + m_folder.path() });
    m_daemon.setStandardInputFile(QProcess::nullDevice());
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(5000);
    // --print-address=1 writes the address as a line on standard output; this waits for that line
    // for what is left of the five seconds.
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return m_address.startsWith(QStringLiteral("unix:path=") + m_folder.path());
}
