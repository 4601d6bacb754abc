/*
 * Sets http_proxy to a localhost port that was listened on and then closed, and makes Qt use
 * system proxy settings; returns false when no port could be opened.
 */
#include "unreachableproxy.h"

#include <QNetworkProxyFactory>
#include <QTcpServer>

bool UseUnreachableProxy()
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return false;
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return true;
}
