/*
 * Runs UpdateCheck against a fake server that the test installs as the system proxy, so requests
 * for the real update address get whatever route the test has added. ask builds a new UpdateCheck
 * for each query on the shared network manager, waits up to 20 s for exactly one finished
 * emission, and turns its UpdateAnswer into a string. init puts the proxy back and clears the
 * recorded requests before each test, because one test switches to an unreachable proxy and others
 * count requests.
 */
#include "core/platform/publisheraddresses.h"
#include "core/update/updatecheck.h"
#include "http/fakevideoservice.h"
#include "http/unreachableproxy.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The version query against the fake update server, reached through http_proxy at the real
// update address.
class TestUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void answers_data();
    void answers();
    void sendsAFreshRequestWithTheProductAgent();
    void unreachableServerIsUnreachable();
    void silentServerGivesNothingAtTheLimitAndLeavesTheNextQueryAlone();

private:
    // Runs one query and returns its answer: the new version, "" for nothing new, or the
    // outcome's name.
    QString ask(std::chrono::milliseconds limit = UpdateCheck::defaultTimeLimit);

    // The real update address; routes are added under it, and each recorded request is compared
    // with it.
    const QUrl m_versionInfo { PublisherAddresses::updateInfoAddress() };
    FakeVideoService m_service;
    // Shared by every query of a test, including a query that was abandoned at its time limit.
    QNetworkAccessManager m_network;
};

void TestUpdateCheck::initTestCase()
{
    QVERIFY(m_service.start());
    m_service.useAsSystemProxy();
}

void TestUpdateCheck::init()
{
    // Set again before each test because unreachableServerIsUnreachable switches to another proxy
    // through useUnreachableProxy.
    m_service.useAsSystemProxy();
    m_service.clearRequests();
}

QString TestUpdateCheck::ask(std::chrono::milliseconds limit)
{
    UpdateCheck check(m_network, limit, nullptr);
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.start();
    // No emission within 20 s, or more than one, gives '(no answer)'.
    if (!finished.wait(20000) || finished.size() != 1)
        return QStringLiteral("(no answer)");
    const auto answer = finished.constFirst().constFirst().value<UpdateAnswer>();
    switch (answer.outcome) {
    case UpdateAnswer::Outcome::NothingNew:
        return QString();
    case UpdateAnswer::Outcome::Unrecognised:
        return u"unrecognised: "_s + answer.version;
    case UpdateAnswer::Outcome::Unreachable:
        return u"unreachable"_s;
    case UpdateAnswer::Outcome::BadStatus:
        return u"bad status"_s;
    case UpdateAnswer::Outcome::NewVersion:
        return answer.version;
    }
    // Reached only for a value outside the listed outcomes.
    return u"(unknown outcome)"_s;
}

void TestUpdateCheck::answers_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QString>("expected");

    const QByteArray padding(3000, 'x');
    QTest::newRow("own version") << FakeRoute::bytes("[Quaverly]\r\nVersion=1.6.0.0\r\n") << QString();
    QTest::newRow("older version") << FakeRoute::bytes("[Quaverly]\r\nVersion=1.5.0.0\r\n") << u"1.5.0.0"_s;
    QTest::newRow("long version cut to seven") << FakeRoute::bytes("Version=1.10.0.0\r\n") << u"1.10.0."_s;
    QTest::newRow("version at the very end") << FakeRoute::bytes("Version=1.7") << u"1.7"_s;
    QTest::newRow("first of two") << FakeRoute::bytes("Version=1.8.0.0\r\nVersion=1.9.0.0\r\n") << u"1.8.0.0"_s;
    QTest::newRow("announced text without a dot") << FakeRoute::bytes("Version=1234567") << u"unrecognised: 1234567"_s;
    // Only the key 'Version' with a capital V is recognised, so the lower-case file counts as
    // nothing new.
    QTest::newRow("key in lower case") << FakeRoute::bytes("version=1.7.0.0\r\n") << QString();
    QTest::newRow("empty file") << FakeRoute::bytes({}) << QString();
    QTest::newRow("long body, version early") << FakeRoute::bytes("Version=1.7.0.0\r\n" + padding) << u"1.7.0.0"_s;
    QTest::newRow("version after many reads")
        << FakeRoute::bytes(padding + "\r\nVersion=1.7.0.0\r\n").paced(700, 5) << u"1.7.0.0"_s;
    QTest::newRow("body up to the close") << FakeRoute::bytes("Version=1.7.0.0").withoutContentLength() << u"1.7.0.0"_s;
    // Every status other than success, including both redirects, gives 'bad status'.
    QTest::newRow("not found") << FakeRoute::status(404, "Version=1.7.0.0") << u"bad status"_s;
    QTest::newRow("server error") << FakeRoute::status(500) << u"bad status"_s;
    QTest::newRow("moved") << FakeRoute::redirect(301, "http://update.orvenna.com/moved.ini") << u"bad status"_s;
    QTest::newRow("found elsewhere") << FakeRoute::redirect(302, "http://update.orvenna.com/moved.ini")
                                     << u"bad status"_s;
    // A transfer broken off after "Version=1.6" must not announce a version "1.6".
    QTest::newRow("connection dropped in the body")
        << FakeRoute::bytes("Version=1.6.0.0\r\n").droppingAfter(11) << u"unreachable"_s;
    // Plain HTTP: anyone on the way can answer with a body without end. Not a version file.
    QTest::newRow("body far longer than a version file")
        << FakeRoute::bytes("Version=1.7.0.0\r\n" + QByteArray(8 * 1024 * 1024, 'x')).withoutContentLength()
        << u"bad status"_s;
}

void TestUpdateCheck::answers()
{
    QFETCH(FakeRoute, route);
    QFETCH(QString, expected);
    m_service.addRoute(m_versionInfo, route);
    // The redirect target has a valid answer, so following a redirect would both change the answer
    // and add a second request.
    m_service.addRoute(QUrl(u"http://update.orvenna.com/moved.ini"_s), FakeRoute::bytes("Version=1.7.0.0"));

    QCOMPARE(ask(), expected);
    // One request, never a second one to a redirection's target.
    QCOMPARE(m_service.requests().size(), 1);
}

void TestUpdateCheck::sendsAFreshRequestWithTheProductAgent()
{
    m_service.addRoute(m_versionInfo, FakeRoute::bytes("Version=1.7.0.0"));
    // Asked twice against the same route, to compare both recorded requests.
    QCOMPARE(ask(), u"1.7.0.0"_s);
    QCOMPARE(ask(), u"1.7.0.0"_s);

    // Both queries reached the server (nothing came from a cache), through the proxy.
    const QList<FakeRequest> requests = m_service.requests();
    QCOMPARE(requests.size(), 2);
    for (const FakeRequest& request : requests) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.url, m_versionInfo);
        QVERIFY(request.viaProxy);
        // Every request must carry the fixed User-Agent and a no-cache header.
        QCOMPARE(request.header("User-Agent"), QByteArray("Orvenna Update Check"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
    }
}

void TestUpdateCheck::unreachableServerIsUnreachable()
{
    // Fails the test if the unreachable proxy cannot be set; init restores the fake proxy for the
    // next test.
    QVERIFY(useUnreachableProxy());
    QCOMPARE(ask(), u"unreachable"_s);
}

void TestUpdateCheck::silentServerGivesNothingAtTheLimitAndLeavesTheNextQueryAlone()
{
    // The answer is held back for 20000 while the query's limit is 300 ms, so the limit ends the
    // query first.
    m_service.addRoute(m_versionInfo, FakeRoute::bytes("Version=1.7.0.0").delayedBy(20000));
    QElapsedTimer clock;
    clock.start();
    // A query cut off by its limit answers nothing new, not 'unreachable'.
    QCOMPARE(ask(300ms), QString());
    // Timers may fire a little early, never much.
    QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));

    // The abandoned query's connection is gone; the next query gets its own answer.
    m_service.addRoute(m_versionInfo, FakeRoute::bytes("Version=1.8.0.0"));
    QCOMPARE(ask(), u"1.8.0.0"_s);
    // Two requests in all: the abandoned query's and the new one, which the replaced route
    // answered.
    QCOMPARE(m_service.requests().size(), 2);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
