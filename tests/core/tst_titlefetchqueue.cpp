// Title fetches of a pasted list against the fake video service: a few at a time, answers in the
// list's order, pages out of reach reported in their place.

#include "core/joblist/titlefetchqueue.h"
#include "http/fakevideoservice.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class TestTitleFetchQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void fetchesAFewAtATime();
    void answersInTheOrderQueued();
    void emptyListIsDoneAtOnce();

private:
    QUrl page(const QString& id, int delayMs);

    FakeVideoService m_service;
    QNetworkAccessManager m_network;
};

void TestTitleFetchQueue::initTestCase()
{
    QVERIFY(m_service.start());
    m_service.useAsSystemProxy();
}

void TestTitleFetchQueue::init()
{
    m_service.clearRequests();
}

QUrl TestTitleFetchQueue::page(const QString& id, int delayMs)
{
    const QUrl address(u"http://www.youtube.com/watch?v="_s + id);
    m_service.addRoute(
        address, FakeRoute::page(FakeVideoService::watchPageHtml(id.toUtf8() + " - YouTube")).delayedBy(delayMs));
    return address;
}

void TestTitleFetchQueue::fetchesAFewAtATime()
{
    TitleFetchQueue queue(m_network);
    QStringList addresses;
    for (int index = 0; index < 7; ++index)
        addresses.append(page(u"same"_s + QString::number(index), 300).toString());
    int requestsAtFirstAnswer = -1;
    connect(&queue, &TitleFetchQueue::titleFetched, this, [&] {
        if (requestsAtFirstAnswer < 0)
            requestsAtFirstAnswer = int(m_service.requests().size());
    });
    QSignalSpy done(&queue, &TitleFetchQueue::allDone);
    queue.enqueue(addresses);
    QVERIFY(queue.isBusy());
    // The scheme and host in any case; a video id in another case would be another video.
    QVERIFY(queue.contains(addresses[6].replace(u"http://www.youtube.com"_s, u"HTTP://WWW.YOUTUBE.COM"_s)));
    QVERIFY(!queue.contains(addresses[6].toUpper()));
    QVERIFY(done.wait(10000));
    // The first three pages were asked for together, the rest only as answers came.
    QCOMPARE(requestsAtFirstAnswer, TitleFetchQueue::concurrentFetches);
    QCOMPARE(m_service.requests().size(), 7);
    QVERIFY(!queue.isBusy());
    QVERIFY(!queue.contains(addresses[6]));
}

void TestTitleFetchQueue::answersInTheOrderQueued()
{
    TitleFetchQueue queue(m_network);
    queue.setLimits({ .stallLimit = 2s });
    const QUrl missing(u"http://www.youtube.com/watch?v=missing"_s);
    m_service.addRoute(missing, FakeRoute::status(200)); // an empty body: out of reach
    const QStringList addresses { page(u"slow"_s, 400).toString(), missing.toString(), page(u"fast"_s, 0).toString(),
        page(u"quick"_s, 50).toString() };
    QStringList order;
    QList<std::optional<QString>> titles;
    connect(
        &queue, &TitleFetchQueue::titleFetched, this, [&](const QString& address, const std::optional<QString>& title) {
            order.append(address);
            titles.append(title);
        });
    QSignalSpy done(&queue, &TitleFetchQueue::allDone);
    queue.enqueue(addresses);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(order, addresses);
    QCOMPARE(titles, (QList<std::optional<QString>> { u"slow"_s, std::nullopt, u"fast"_s, u"quick"_s }));
}

void TestTitleFetchQueue::emptyListIsDoneAtOnce()
{
    TitleFetchQueue queue(m_network);
    QSignalSpy done(&queue, &TitleFetchQueue::allDone);
    queue.enqueue({});
    QCOMPARE(done.size(), 1);
    QVERIFY(!queue.isBusy());
}

QTEST_GUILESS_MAIN(TestTitleFetchQueue)
#include "tst_titlefetchqueue.moc"
