// The rules every HTTP client of the program shares: the body cap at its edges, and the minimum
// rate at its edge. The clients' own tests show each rule ending a transfer that is far off.

#include "core/network/httprequest.h"
#include "core/network/minimumrate.h"
#include "http/fakevideoservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

class TestHttpRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void bodyCap_data();
    void bodyCap();
    void minimumRate_data();
    void minimumRate();

private:
    FakeVideoService m_service;
    QNetworkAccessManager m_network;
};

void TestHttpRequest::initTestCase()
{
    QVERIFY(m_service.start());
}

void TestHttpRequest::bodyCap_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<bool>("passesCap");
    constexpr qint64 cap = 64 * 1024;
    const QByteArray whole(cap, 'x');
    const QByteArray over(cap + 1, 'x');
    QTest::newRow("exactly the cap") << FakeRoute::bytes(whole) << false;
    QTest::newRow("exactly the cap without a length") << FakeRoute::bytes(whole).withoutContentLength() << false;
    QTest::newRow("one byte over") << FakeRoute::bytes(over) << true;
    QTest::newRow("one byte over without a length") << FakeRoute::bytes(over).withoutContentLength() << true;
    // The announced length is enough: the rest of the body need never come.
    QTest::newRow("announced over, then silent") << FakeRoute::bytes(over).stallingAfter(100) << true;
}

// Reads the body as it comes, asking the cap before each read as the clients do.
void TestHttpRequest::bodyCap()
{
    QFETCH(FakeRoute, route);
    QFETCH(bool, passesCap);
    const QUrl address
        = m_service.url(QStringLiteral("/%1").arg(QString::fromLatin1(QTest::currentDataTag())).replace(u' ', u'-'));
    m_service.addRoute(address, route);
    HttpRequestSetup setup;
    setup.maxBodyBytes = 64 * 1024;
    setup.stallLimit = 30s;

    qint64 taken = 0;
    bool passed = false;
    // Deleted first, so that nothing it emits reaches the counts after them.
    const std::unique_ptr<QNetworkReply> reply(m_network.get(setup.request(address)));
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        passed = passed || setup.bodyPassesCap(*reply, taken);
        taken += reply->readAll().size();
    });
    QTRY_VERIFY_WITH_TIMEOUT(passed || reply->isFinished(), 30000);
    if (!passed)
        QCOMPARE(taken, setup.maxBodyBytes);
    QCOMPARE(passed, passesCap);
}

void TestHttpRequest::minimumRate_data()
{
    QTest::addColumn<qint64>("bytesPerWindow");
    QTest::addColumn<bool>("tooSlow");
    // 1000 bytes a second over a window of 40 ms: 40 bytes a window.
    QTest::newRow("nothing") << qint64(0) << true;
    QTest::newRow("one byte short") << qint64(39) << true;
    QTest::newRow("exactly the rate") << qint64(40) << false;
    QTest::newRow("more") << qint64(4000) << false;
}

// The transfer here gains the same bytes between any two looks, so the outcome does not hang on
// when the windows end.
void TestHttpRequest::minimumRate()
{
    QFETCH(qint64, bytesPerWindow);
    QFETCH(bool, tooSlow);
    qint64 received = 0;
    int looks = 0;
    MinimumRate rate([&] {
        ++looks;
        return std::exchange(received, received + bytesPerWindow);
    });
    rate.setLimit(1000, 40ms);
    QSignalSpy slow(&rate, &MinimumRate::tooSlow);
    rate.start();
    // The look at the start and three windows.
    QTRY_VERIFY_WITH_TIMEOUT(looks >= 4, 30000);
    rate.stop();
    QCOMPARE(slow.count(), tooSlow ? looks - 1 : 0);
    QCOMPARE(rate.windowSeconds(), 0.04);
}

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "tst_httprequest.moc"
