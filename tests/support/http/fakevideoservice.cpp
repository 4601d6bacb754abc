/*
 * Runs the fake service: a loopback QTcpServer hands each new socket to a FakeHttpConnection,
 * whose parsed request is recorded, announced through requestReceived and answered with the route
 * routeFor picks. Routes live in a hash keyed by lower-case host, encoded path and optionally
 * query, so proxy-form and plain requests share one table. The table is read afresh at each
 * request, so routes can be added or removed while the server runs.
 */
#include "http/fakevideoservice.h"

#include "http/fakehttpconnection.h"

#include <QNetworkProxyFactory>
#include <QTcpSocket>

namespace {

QString routeKey(const QUrl& url, bool withQuery)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    QString key = url.host().toLower() + path;
    if (withQuery && url.hasQuery())
        key += u'?' + url.query(QUrl::FullyEncoded);
    return key;
}

} // namespace

FakeVideoService::FakeVideoService(QObject* parent)
    : QObject(parent)
{
    // Connected in the constructor, so sockets are accepted as soon as start succeeds.
    connect(&m_server, &QTcpServer::newConnection, this, &FakeVideoService::acceptConnections);
}

FakeVideoService::~FakeVideoService() = default;

bool FakeVideoService::start(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 FakeVideoService::port() const
{
    return m_server.serverPort();
}

QString FakeVideoService::proxyAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QUrl FakeVideoService::url(const QString& pathAndQuery) const
{
    return QUrl(proxyAddress() + (pathAndQuery.startsWith(u'/') ? QString() : QStringLiteral("/")) + pathAndQuery);
}

void FakeVideoService::useAsSystemProxy() const
{
    const QByteArray proxy = proxyAddress().toLatin1();
    qputenv("http_proxy", proxy);
    qputenv("https_proxy", proxy);
    // With no_proxy cleared, no host bypasses the service.
    qunsetenv("no_proxy");
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

QUrl FakeVideoService::addWatchPage(const QString& videoId, const QByteArray& title)
{
    const QUrl address(QStringLiteral("http://www.youtube.com/watch?v=") + videoId);
    // The query is part of the key, so each video ID gets its own route.
    addRoute(address, FakeRoute::page(watchPageHtml(title + " - YouTube")));
    return address;
}

void FakeVideoService::addRoute(const QUrl& url, const FakeRoute& route)
{
    // Stored with its query; a later route for the same address replaces the earlier one.
    m_routes.insert(routeKey(url, true), route);
}

void FakeVideoService::removeRoute(const QUrl& url)
{
    m_routes.remove(routeKey(url, true));
}

QList<FakeRequest> FakeVideoService::requests() const
{
    return m_requests;
}

void FakeVideoService::clearRequests()
{
    m_requests.clear();
    m_connectionCount = 0;
}

QByteArray FakeVideoService::watchPageHtml(const QByteArray& titleElementText)
{
    return "<!DOCTYPE html><html style=\"font-size: 10px\" lang=\"en-GB\" system-icons typography"
           " typography-spacing><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
           "<meta http-equiv=\"origin-trial\" content=\"AmhMBR6zCLzDDxpW+HfpP67BqwIknWnyMOXOQGfzYswFmJe\">"
           "<script data-id=\"_gd\" nonce=\"q1w2e3\">window.WIZ_global_data = {\"MuJWjd\":false};</script>"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>"
        + titleElementText
        + "</title><meta name=\"title\" content=\"video\"><meta name=\"description\" content=\"Enjoy the videos"
          " and music you love.\">\n"
          "<link rel=\"canonical\" href=\"https://www.youtube.com/watch?v=id\">"
          "<script nonce=\"q1w2e3\">var ytInitialPlayerResponse = {\"responseContext\":{\"serviceTrackingParams\":"
          "[{\"service\":\"GFEEDBACK\",\"params\":[{\"key\":\"logged_in\",\"value\":\"0\"}]}]}};</script>\n"
          "</head><body dir=\"ltr\"><ytd-app><div id=\"content\" class=\"style-scope ytd-app\"></div></ytd-app>"
          "</body></html>\n";
}

void FakeVideoService::acceptConnections()
{
    // Drains every pending socket, since one newConnection signal may stand for several
    // connections.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        auto* connection = new FakeHttpConnection(socket, m_keepAlive, this);
        // The lambda's context object is the connection, so it is disconnected when the connection
        // is destroyed; the request is appended before the signal and the answer, so listeners
        // already find it in requests().
        connect(connection, &FakeHttpConnection::requestReceived, connection,
                [this, connection](const FakeRequest& request) {
                    m_requests.append(request);
                    Q_EMIT requestReceived(request);
                    connection->respond(routeFor(request));
                });
    }
}

FakeRoute FakeVideoService::routeFor(const FakeRequest& request) const
{
    // CONNECT is refused before the table is looked at, so no route can answer a tunnel request;
    // the caller has still recorded it.
    if (request.method == "CONNECT")
        return FakeRoute::status(502, "tunnels are not offered");
    // The exact key with query is tried first, then the key without it: /watch?v=zzz falls back to
    // a route added as /watch, while a route added with ?v=abc only ever matches that query.
    for (const bool withQuery : {true, false}) {
        const auto found = m_routes.constFind(routeKey(request.url, withQuery));
        if (found != m_routes.cend()) {
            // For an onlyWithHeader route the value must occur inside the header (a substring
            // match); an absent header gives an empty value, so such requests get the fallback.
            if (found->otherwise && !request.header(found->requiredHeaderName).contains(found->requiredHeaderValue))
                return *found->otherwise;
            return *found;
        }
    }
    return FakeRoute::status(404, "<html><body>Not Found</body></html>");
}
