#pragma once

#include "http/fakerequest.h"
#include "http/fakeroute.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>

// A stand-in for the video service, its media hosts and the update server: an HTTP/1.1 server on
// 127.0.0.1 that is also an HTTP proxy. A request in proxy form ("GET http://www.youtube.com/
// watch?v=abc HTTP/1.1") and a plain one ("GET /x HTTP/1.1" with "Host: 127.0.0.1:PORT") are
// served from the same table of routes, matched on host, path and query (a route added without a
// query serves every query). So the program's real addresses reach it through http_proxy:
//
//   FakeVideoService service;
//   QVERIFY(service.start());
//   service.useAsSystemProxy();                // before the first network request
//   const QUrl page = service.addWatchPage("abc", "Tom &amp; Jerry");
//   service.addRoute(QUrl("http://cdn.example/x.m4a"), FakeRoute::file(path));
//   ... QCOMPARE(service.requests().size(), 1);
//
// Unknown addresses get 404; CONNECT (https through the proxy) is recorded and refused with 502,
// so nothing ever leaves the machine.
class FakeVideoService final : public QObject {
    Q_OBJECT
public:
    explicit FakeVideoService(QObject* parent = nullptr);
    ~FakeVideoService() override;

    // Listens on 127.0.0.1 (any free port when 0).
    bool start(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:PORT", the value for http_proxy.
    QString proxyAddress() const;
    // The plain-server address of a path on this service: http://127.0.0.1:PORT/path.
    QUrl url(const QString& pathAndQuery) const;
    // Routes every http and https request of this process through the service (sets http_proxy and
    // https_proxy, clears no_proxy, and makes Qt use the system proxy settings).
    void useAsSystemProxy() const;

    // Serves a realistic watch page whose title element reads "TITLE - YouTube" at
    // http://www.youtube.com/watch?v=ID, and returns that address.
    QUrl addWatchPage(const QString& videoId, const QByteArray& title);
    void addRoute(const QUrl& url, const FakeRoute& route);
    void removeRoute(const QUrl& url);

    // Keeps connections open across requests as HTTP/1.1 allows (see FakeHttpConnection); off
    // by default: each answer closes its connection.
    void setKeepAlive(bool on) { m_keepAlive = on; }
    // Connections accepted so far (since clearRequests()).
    int connectionCount() const { return m_connectionCount; }

    // Every request seen so far, oldest first.
    QList<FakeRequest> requests() const;
    // Forgets the requests and the count of connections seen so far.
    void clearRequests();

    // A watch page around the given title element text (the whole text between <title> and
    // </title>, e.g. "Song - YouTube").
    static QByteArray watchPageHtml(const QByteArray& titleElementText);

Q_SIGNALS:
    void requestReceived(const FakeRequest& request);

private:
    void acceptConnections();
    FakeRoute routeFor(const FakeRequest& request) const;

    QTcpServer m_server;
    QHash<QString, FakeRoute> m_routes;
    QList<FakeRequest> m_requests;
    bool m_keepAlive = false;
    int m_connectionCount = 0;
};
