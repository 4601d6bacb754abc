// The fake video service is what every network test stands on: these checks keep its proxy
// form, Range answers, dropped and stalled connections honest.

#include "http/fakevideoservice.h"
#include "media/sparsefile.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The defaults double as the result of a request that gets no answer within five seconds: status
// 0, no error and no body.
struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentRange;
};

// The reply is owned by a unique_ptr and deleted on return, and the Range header is set only when
// a range is given.
Fetched fetch(QNetworkAccessManager& network, const QUrl& url, const QByteArray& range = {})
{
    QNetworkRequest request(url);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(5000))
        return {};
    // Content-Range comes back empty when the answer has none, which is what the rows expect for
    // full-body answers.
    return Fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
                   reply->readAll(), reply->rawHeader("Content-Range")};
}

} // namespace

class TestFakeVideoService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void proxyAndPlainRequestsShareRoutes();
    void httpsThroughTheProxyIsRefusedLocally();
    void rangeAnswers_data();
    void rangeAnswers();
    void droppedConnectionEndsEarly();
    void stallsKeepTheClientWaiting_data();
    void stallsKeepTheClientWaiting();
    void persistentConnections_data();
    void persistentConnections();

private:
    // One service serves the whole class, and init resets the state each test relies on.
    FakeVideoService m_service;
    QTemporaryDir m_folder;
    QString m_smallFile;
    QString m_hugeFile;
    QByteArray m_smallBytes;
    // Rebuilt before each test, so no connection carries over from the previous one.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestFakeVideoService::initTestCase()
{
    QVERIFY(m_service.start());
    // After this, any manager using the application proxy sends its requests through the service,
    // which is how addresses on other hosts reach it.
    m_service.useAsSystemProxy();
    for (int i = 0; i < 5000; ++i)
        m_smallBytes.append(static_cast<char>(i * 7 % 251));
    m_smallFile = m_folder.filePath(QStringLiteral("small.bin"));
    QFile small(m_smallFile);
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write(m_smallBytes);
    small.close();
    // A sparse 1 GiB file: served by seeking, never loaded whole.
    m_hugeFile = m_folder.filePath(QStringLiteral("huge.bin"));
    // 1 << 30 is 1073741824 bytes; the range row for this file expects its last four bytes to read
    // "tail".
    QVERIFY(writeSparseFile(m_hugeFile, qint64{1} << 30, "tail"));
}

void TestFakeVideoService::init()
{
    // Keep-alive stays off unless a test turns it on, and the request log starts empty, so the
    // counts in each test are its own.
    m_service.setKeepAlive(false);
    m_network = std::make_unique<QNetworkAccessManager>();
    m_service.clearRequests();
}

void TestFakeVideoService::proxyAndPlainRequestsShareRoutes()
{
    // The title is given already HTML-escaped and must appear in the page exactly as given.
    const QUrl page = m_service.addWatchPage(QStringLiteral("abc"), "Caf\xc3\xa9 &amp; Co");
    QCOMPARE(page, QUrl(QStringLiteral("http://www.youtube.com/watch?v=abc")));
    m_service.addRoute(m_service.url(QStringLiteral("/plain")), FakeRoute::bytes("plain body"));

    // m_network uses the application proxy, so this request arrives as a proxy request for the
    // watch page's host.
    const Fetched proxied = fetch(*m_network, page);
    QCOMPARE(proxied.status, 200);
    QVERIFY(proxied.body.contains("<title>Caf\xc3\xa9 &amp; Co - YouTube</title>"));

    QNetworkAccessManager direct;
    // With NoProxy, the manager connects straight to the service at its own address and port.
    direct.setProxy(QNetworkProxy::NoProxy);
    QCOMPARE(fetch(direct, m_service.url(QStringLiteral("/plain"))).body, QByteArray("plain body"));
    QCOMPARE(fetch(direct, m_service.url(QStringLiteral("/unknown"))).status, 404);

    const QList<FakeRequest> seen = m_service.requests();
    // The 404 for /unknown is logged too, which makes three.
    QCOMPARE(seen.size(), 3);
    QVERIFY(seen[0].viaProxy);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    QCOMPARE(seen[0].url, page);
    QCOMPARE(seen[0].hostAndPath(), QStringLiteral("www.youtube.com/watch"));
    // A lower-case name finds the header the client sent.
    QVERIFY(!seen[0].header("user-agent").isEmpty());
    QVERIFY(!seen[1].viaProxy);
    QCOMPARE(seen[1].url.path(), QStringLiteral("/plain"));
}

void TestFakeVideoService::httpsThroughTheProxyIsRefusedLocally()
{
    // The client asks the proxy for a tunnel; the service logs one CONNECT naming the host, and
    // the reply ends in an error.
    const Fetched reply = fetch(*m_network, QUrl(QStringLiteral("https://www.youtube.com/watch?v=abc")));
    QVERIFY(reply.error != QNetworkReply::NoError);
    QCOMPARE(m_service.requests().size(), 1);
    QCOMPARE(m_service.requests()[0].method, QByteArray("CONNECT"));
    QCOMPARE(m_service.requests()[0].url.host(), QStringLiteral("www.youtube.com"));
}

void TestFakeVideoService::rangeAnswers_data()
{
    QTest::addColumn<bool>("huge");
    QTest::addColumn<bool>("ignoreRange");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("contentRange");

    QTest::newRow("no range") << false << false << QByteArray() << 200 << qint64{0} << qint64{5000} << QByteArray();
    QTest::newRow("closed") << false << false << QByteArray("bytes=100-199") << 206 << qint64{100} << qint64{100}
                            << QByteArray("bytes 100-199/5000");
    QTest::newRow("open end") << false << false << QByteArray("bytes=4990-") << 206 << qint64{4990} << qint64{10}
                              << QByteArray("bytes 4990-4999/5000");
    QTest::newRow("past the end clipped") << false << false << QByteArray("bytes=4000-9999") << 206 << qint64{4000}
                                          << qint64{1000} << QByteArray("bytes 4000-4999/5000");
    QTest::newRow("suffix") << false << false << QByteArray("bytes=-8") << 206 << qint64{4992} << qint64{8}
                            << QByteArray("bytes 4992-4999/5000");
    QTest::newRow("beyond the end") << false << false << QByteArray("bytes=5000-") << 416 << qint64{0} << qint64{0}
                                    << QByteArray("bytes */5000");
    // A route that ignores Range answers 200 with the whole 5000 bytes and no Content-Range.
    QTest::newRow("route ignores range") << false << true << QByteArray("bytes=100-199") << 200 << qint64{0}
                                         << qint64{5000} << QByteArray();
    // 1073741820 is 2^30 - 4, so the open range covers the last four bytes.
    QTest::newRow("end of a 1 GiB file") << true << false << QByteArray("bytes=1073741820-") << 206
                                         << qint64{1073741820} << qint64{4}
                                         << QByteArray("bytes 1073741820-1073741823/1073741824");
}

void TestFakeVideoService::rangeAnswers()
{
    QFETCH(bool, huge);
    QFETCH(bool, ignoreRange);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, length);
    QFETCH(QByteArray, contentRange);

    const QUrl media(QStringLiteral("http://cdn.example/media.m4a"));
    const FakeRoute route = FakeRoute::file(huge ? m_hugeFile : m_smallFile);
    // The media host is not the service's own, so the request goes through the proxy.
    m_service.addRoute(media, ignoreRange ? route.ignoringRange() : route);
    const Fetched reply = fetch(*m_network, media, range);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentRange, contentRange);
    QCOMPARE(reply.body, huge ? QByteArray("tail") : m_smallBytes.mid(first, length));
    // The Range header is logged as it was sent; in the row without one, both sides are empty.
    QCOMPARE(m_service.requests().constLast().header("Range"), range);
}

void TestFakeVideoService::droppedConnectionEndsEarly()
{
    const QUrl media(QStringLiteral("http://cdn.example/dropped.m4a"));
    // The body is cut after 1000 of its 5000 bytes, and the client must see an error and exactly
    // those first 1000 bytes.
    m_service.addRoute(media, FakeRoute::file(m_smallFile).droppingAfter(1000));
    const Fetched reply = fetch(*m_network, media);
    QVERIFY(reply.error != QNetworkReply::NoError);
    QCOMPARE(reply.body, m_smallBytes.left(1000));
}

void TestFakeVideoService::stallsKeepTheClientWaiting_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<bool>("headersArrive");
    QTest::addColumn<qint64>("bodyBytes");
    // stall() sends nothing at all, while stallingAfter(10) sends the headers and 10 body bytes
    // and then waits.
    QTest::newRow("before answering") << FakeRoute::stall() << false << qint64{0};
    QTest::newRow("after headers and 10 bytes") << FakeRoute::bytes(m_smallBytes).stallingAfter(10) << true << qint64{10};
}

void TestFakeVideoService::stallsKeepTheClientWaiting()
{
    QFETCH(FakeRoute, route);
    QFETCH(bool, headersArrive);
    QFETCH(qint64, bodyBytes);

    const QUrl address(QStringLiteral("http://slow.example/page"));
    m_service.addRoute(address, route);
    std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(address)));
    // get() only queues the request, so a spy made after it still sees the service receive it once
    // the wait runs the event loop.
    QSignalSpy requested(&m_service, &FakeVideoService::requestReceived);
    QVERIFY(requested.wait(5000));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // Nothing may end the reply within 400 ms.
    QVERIFY(!finished.wait(400));
    // The status attribute is valid only once headers have arrived.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(), headersArrive);
    QCOMPARE(reply->bytesAvailable(), bodyBytes);
}

// Two requests sent at once on one connection: a persistent connection answers both, in order;
// otherwise the first answer says "Connection: close" and the connection ends after it.
void TestFakeVideoService::persistentConnections_data()
{
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<bool>("closes");

    // The shared request has no closing blank line, so each row adds its own headers and the final
    // "\r\n".
    const QByteArray get = "GET /kept HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const FakeRoute body = FakeRoute::bytes("a short body");
    QTest::newRow("kept") << true << get + "\r\n" << body << false;
    QTest::newRow("kept for a range") << true << get + "Range: bytes=2-6\r\n\r\n" << body << false;
    QTest::newRow("closed by default") << false << get + "\r\n" << body << true;
    QTest::newRow("client asks to close") << true << get + "Connection: close\r\n\r\n" << body << true;
    QTest::newRow("HTTP/1.0 client") << true << QByteArray("GET /kept HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n") << body
                                     << true;
    // In this row and the two after it, a request body, an answer without a length or an answer
    // cut short is expected to make the service close after the first answer, even with keep-alive
    // on.
    QTest::newRow("request with a body") << true << get + "Content-Length: 2\r\n\r\nhi" << body << true;
    QTest::newRow("answer without a length") << true << get + "\r\n" << body.withoutContentLength() << true;
    QTest::newRow("answer cut short") << true << get + "\r\n" << body.droppingAfter(3) << true;
}

void TestFakeVideoService::persistentConnections()
{
    QFETCH(bool, keepAlive);
    QFETCH(QByteArray, request);
    QFETCH(FakeRoute, route);
    QFETCH(bool, closes);

    m_service.setKeepAlive(keepAlive);
    m_service.addRoute(m_service.url(QStringLiteral("/kept")), route);
    // Declared before the socket: its destructor may still emit disconnected().
    QByteArray received;
    bool closed = false;
    QTcpSocket client;
    connect(&client, &QTcpSocket::readyRead, &client, [&client, &received] { received += client.readAll(); });
    connect(&client, &QTcpSocket::disconnected, &client, [&closed] { closed = true; });
    client.connectToHost(QHostAddress::LocalHost, m_service.port());
    // Both copies go out in one write, so the second request is already waiting when the first
    // answer is sent.
    client.write(request + request);

    const int answers = closes ? 1 : 2;
    // Waits until the connection closes or two status lines have come; the body text itself
    // contains no "HTTP/1.1 ".
    QTRY_VERIFY_WITH_TIMEOUT(closed || received.count("HTTP/1.1 ") == 2, 5000);
    QTest::qWait(100); // time for a wrong close or a third answer to show
    QCOMPARE(closed, closes);
    // Status lines are counted by "HTTP/1.1 ", which the rows expect in the answer even for the
    // HTTP/1.0 client.
    QCOMPARE(received.count("HTTP/1.1 "), answers);
    QCOMPARE(received.count("Connection: close\r\n"), closes ? 1 : 0);
    // When the connection closes after the first answer, the second request is never logged.
    QCOMPARE(m_service.requests().size(), answers);
    // Both requests travel on the single client connection.
    QCOMPARE(m_service.connectionCount(), 1);
}

// Runs the tests under a QCoreApplication, whose event loop the spies and sockets need.
QTEST_GUILESS_MAIN(TestFakeVideoService)
#include "tst_fakevideoservice.moc"
