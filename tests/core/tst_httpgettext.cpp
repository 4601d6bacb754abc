/*
 * Checks httpGetText, which fetches a page body, against a local fake video service that is set up
 * as the system proxy, so requests to YouTube addresses reach that service. getText() starts one
 * fetch and runs the event loop until the callback delivers a body. An empty body stands for every
 * failure (refused connection, stall, bad address); nullopt means no answer came within 5 s.
 * init() creates a new network manager and clears the logged requests before each slot, and
 * initTestCase() writes a 1 GiB (1 << 30 bytes) file once for the cap test.
 */
#include "core/joblist/videotitle.h"
#include "core/network/httpgettext.h"
#include "environment/eventwait.h"
#include "http/fakevideoservice.h"
#include "media/sparsefile.h"
#include "http/unreachableproxy.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// This is a real YouTube address; the fake service answers it because it acts as the proxy.
const QUrl pageAddress(QStringLiteral("http://www.youtube.com/watch?v=page"));

// Runs one fetch to its end and gives its body; nothing when it did not end within 5 s.
std::optional<QByteArray> getText(QNetworkAccessManager& network, const QString& address, const HttpGetLimits& limits)
{
    // context is destroyed on return, so a fetch still running after a timeout cannot write into
    // result once result is gone.
    QObject context;
    std::optional<QByteArray> result;
    httpGetText(network, address, &context, [&result](const QByteArray& body) { result = body; }, limits);
    // qWaitFor runs the event loop, and the fetch needs that loop to make any progress.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 5000))
        return std::nullopt;
    return result;
}

} // namespace

class TestHttpGetText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void bodyIsWhatTheServerSent_data();
    void bodyIsWhatTheServerSent();
    void asksAsABrowserWithoutCache();
    void consentPageIsPassedWithTheConsentCookie();
    void endlessBodyStopsAtTheCap();
    void refusedConnectionGivesEmptyBody();
    void goneContextGetsNoAnswer();

private:
    FakeVideoService m_service;
    QTemporaryDir m_folder;
    QString m_hugeFile;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestHttpGetText::initTestCase()
{
    // The service must be running before it becomes the proxy and before any route is added.
    QVERIFY(m_service.start());
    m_service.useAsSystemProxy();
    m_hugeFile = m_folder.filePath(QStringLiteral("huge.html"));
    QVERIFY(writeSparseFile(m_hugeFile, qint64{1} << 30));
}

void TestHttpGetText::init()
{
    // A new manager for each slot, so no connection or cached reply carries over from the slot
    // before.
    m_network = std::make_unique<QNetworkAccessManager>();
    m_service.clearRequests();
}

void TestHttpGetText::bodyIsWhatTheServerSent_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QByteArray>("body");

    const QByteArray page = FakeVideoService::watchPageHtml("Song - YouTube");
    QTest::newRow("page") << FakeRoute::page(page) << page;
    // The body of a 404 reply is still returned as the text, not dropped.
    QTest::newRow("error page body counts") << FakeRoute::status(404, "<title>Gone - YouTube</title>")
                                            << QByteArray("<title>Gone - YouTube</title>");
    QTest::newRow("empty body") << FakeRoute::status(200) << QByteArray();
    QTest::newRow("redirect followed") << FakeRoute::redirect(302, "http://m.youtube.com/watch?v=page") << page;
    QTest::newRow("no content length") << FakeRoute::page(page).withoutContentLength() << page;
    // A connection cut after 100 bytes keeps those bytes, while the two stalls below give nothing:
    // a stall counts as failure, a cut as the end of the body.
    QTest::newRow("broken off keeps what came") << FakeRoute::page(page).droppingAfter(100) << page.left(100);
    QTest::newRow("silent server") << FakeRoute::stall() << QByteArray();
    QTest::newRow("silent after some bytes") << FakeRoute::page(page).stallingAfter(100) << QByteArray();
    QTest::newRow("slow but steady") << FakeRoute::page(page).paced(200, 100) << page;
}

void TestHttpGetText::bodyIsWhatTheServerSent()
{
    QFETCH(FakeRoute, route);
    QFETCH(QByteArray, body);
    m_service.addRoute(pageAddress, route);
    // Only the redirect row sends the client here; the other rows never ask for this address.
    m_service.addRoute(QUrl(QStringLiteral("http://m.youtube.com/watch?v=page")),
                       FakeRoute::page(FakeVideoService::watchPageHtml("Song - YouTube")));
    // The stall limit is shorter than the pauses of a slow server only in the silent cases.
    const HttpGetLimits limits{300ms, qint64{32} * 1024 * 1024};
    // The 32 MiB cap is far above any body in these rows, so only the 300 ms stall limit decides
    // the outcome.
    QCOMPARE(getText(*m_network, pageAddress.toString(), limits), body);
}

void TestHttpGetText::asksAsABrowserWithoutCache()
{
    m_service.addRoute(pageAddress, FakeRoute::page("first"));
    // {} uses the default limits. The second fetch of the same address must reach the server again
    // instead of being answered from a cache.
    QCOMPARE(getText(*m_network, pageAddress.toString(), {}), QByteArray("first"));
    m_service.addRoute(pageAddress, FakeRoute::page("second"));
    QCOMPARE(getText(*m_network, pageAddress.toString(), {}), QByteArray("second"));

    const QList<FakeRequest> seen = m_service.requests();
    // Exactly two requests logged means neither answer came from a cache.
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[0].viaProxy);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    // A current desktop browser, not the 2011 Firefox YouTube may turn away.
    QCOMPARE(seen[0].header("User-Agent"), browserUserAgent());
    QVERIFY(seen[0].header("User-Agent").contains("Windows NT 10.0"));
    QVERIFY(!seen[0].header("User-Agent").contains("Firefox/3"));
}

void TestHttpGetText::consentPageIsPassedWithTheConsentCookie()
{
    // Like YouTube for visitors in the EU: without the consent cookie, the watch page sends the
    // visitor to consent.youtube.com, whose title would become the row's title.
    const QUrl consent(QStringLiteral("http://consent.youtube.com/m?continue=watch"));
    // The consent page, whose title would be used if the cookie were missing.
    m_service.addRoute(consent, FakeRoute::page("<html><head><title>Before you continue to YouTube</title></head>"
                                                "<form action=\"https://consent.youtube.com/save\"></form></html>"));
    // Only a request that carries this exact Cookie header gets the watch page; any other request
    // is redirected to the consent page.
    m_service.addRoute(pageAddress, FakeRoute::page(FakeVideoService::watchPageHtml("Song - YouTube"))
                                        .onlyWithHeader("Cookie", "SOCS=CAI", FakeRoute::redirect(302, consent.toEncoded())));
    std::optional<QString> title;
    QObject context;
    // The row's title is checked through fetchVideoTitle. A missing title becomes "(none)", so
    // title always gets a value and the wait can end.
    fetchVideoTitle(*m_network, pageAddress.toString(), &context,
                    [&title](const std::optional<QString>& fetched) { title = fetched.value_or(QStringLiteral("(none)")); });
    QTRY_VERIFY_WITH_TIMEOUT(title.has_value(), eventWaitMs);
    // The " - YouTube" ending of the page title is removed, so "Song - YouTube" gives "Song".
    QCOMPARE(*title, QStringLiteral("Song"));
    QCOMPARE(m_service.requests().constFirst().header("Cookie"), QByteArray("SOCS=CAI"));

    // Other hosts get no cookie of YouTube's.
    QCOMPARE(consentCookieFor(QUrl(QStringLiteral("https://media.example/x"))), QByteArray());
    // A host that only ends in the same letters gets no cookie; a subdomain such as m.youtube.com
    // does.
    QCOMPARE(consentCookieFor(QUrl(QStringLiteral("https://notyoutube.com/"))), QByteArray());
    QCOMPARE(consentCookieFor(QUrl(QStringLiteral("https://m.youtube.com/watch"))), QByteArray("SOCS=CAI"));
}

void TestHttpGetText::endlessBodyStopsAtTheCap()
{
    // No length is announced, so the cap cannot be applied from a header and must stop the reading
    // itself.
    m_service.addRoute(pageAddress, FakeRoute::file(m_hugeFile).withoutContentLength());
    const HttpGetLimits limits{30s, 64 * 1024};
    // The first 64 KiB come back as the zero bytes of the file, and reading stops there even
    // though 1 GiB is available.
    QCOMPARE(getText(*m_network, pageAddress.toString(), limits), QByteArray(64 * 1024, '\0'));
}

void TestHttpGetText::refusedConnectionGivesEmptyBody()
{
    // The proxy now refuses connections, so the fetch must end with an empty body rather than run
    // into the 5 s timeout.
    QVERIFY(useUnreachableProxy());
    const std::optional<QByteArray> body = getText(*m_network, pageAddress.toString(), {});
    // The proxy is restored before the checks, because a failing QCOMPARE returns at once and
    // would leave the later slots without the fake service.
    m_service.useAsSystemProxy();
    QCOMPARE(body, QByteArray());
    // Text that is not a URL also gives an empty body through the callback, instead of no answer
    // at all.
    QCOMPARE(getText(*m_network, QStringLiteral("not a url at all"), {}), QByteArray());
}

void TestHttpGetText::goneContextGetsNoAnswer()
{
    // The reply is held back 200 ms, so the context can be destroyed while the reply is still on
    // its way.
    m_service.addRoute(pageAddress, FakeRoute::page("late").delayedBy(200));
    bool called = false;
    {
        QObject context;
        httpGetText(*m_network, pageAddress.toString(), &context, [&called](const QByteArray&) { called = true; });
        QSignalSpy requested(&m_service, &FakeVideoService::requestReceived);
        // Waiting until the server has the request makes sure the fetch is in flight when context
        // is destroyed.
        QVERIFY(requested.wait(5000));
    }
    // Twice the delay, so the reply has arrived and would have reached the callback if the
    // callback were still connected.
    QTest::qWait(400);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestHttpGetText)
#include "tst_httpgettext.moc"
