/*
 * Launches the fakevideoservice executable from this program's folder and learns its port from the
 * first line it prints on standard output. url() builds loopback addresses from that port, so it
 * needs a successful start first.
 */
#include "serviceprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

bool ServiceProcess::start(const QStringList& options)
{
    // This process and the tools it starts reach the service directly, whatever the user's proxy.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fakevideoservice"), options);
    const QDeadlineTimer deadline(10000);
    // Waits in slices until a whole line is ready, the service exits or ten seconds pass; each spy
    // waits only the time left on the shared deadline.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QSignalSpy output(&m_process, &QProcess::readyReadStandardOutput);
        output.wait(int(deadline.remainingTime()));
    }
    bool ok = false;
    // A missing or non-numeric line leaves ok false, and a port of 0 is refused as well.
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt(&ok));
    return ok && m_port != 0;
}

QUrl ServiceProcess::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}
