#include "http/unreachableproxy.h"

#include <QNetworkProxyFactory>
#include <QTcpServer>

bool useUnreachableProxy()
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return false;
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    // The tests' own servers on loopback stay reachable, also for the tools they start (yt-dlp
    // follows these variables; Qt already goes to loopback directly).
    qputenv("no_proxy", "127.0.0.1,localhost");
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return true;
}
