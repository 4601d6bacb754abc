// The pace of a run's resolver runs: long runs stay under YouTube's hourly allowance, spaced
// evenly; short ones are not slowed. And the waits when YouTube limits requests anyway.

#include "core/language/textlookup.h"
#include "core/resolve/ratelimitwait.h"
#include "core/resolve/resolverpacer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestResolverPacer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextRunMayStart_data();
    void nextRunMayStart();
    void pacedRunSaysSoOnce_data();
    void pacedRunSaysSoOnce();
    void pacedRunsAskOnePageAtATime();
    void rateLimitWaitsThreeTimesThenGivesUp();
    void resolvedPageStartsTheWaitsAgain();
};

void TestResolverPacer::nextRunMayStart_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cookies");
    QTest::addColumn<int>("pagesAsked");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("waitMs");
    // 250 an hour without cookies: one page every 14.4 s; 1,500 with them: one every 2.4 s.
    QTest::newRow("short run, fast") << 8 << false << 8 << qint64(0) << qint64(0);
    // 250 rows is at the allowance, not over it, so there is no wait even with 249 pages asked in
    // one second.
    QTest::newRow("exactly the allowance") << 250 << false << 249 << qint64(1000) << qint64(0);
    // Once a run is paced, its first page still starts at once.
    QTest::newRow("one over, first page") << 251 << false << 0 << qint64(0) << qint64(0);
    // Page two is due 14.4 s after the start; with no time elapsed, the wait is the full 14,400
    // ms.
    QTest::newRow("one over, second page at once") << 251 << false << 1 << qint64(0) << qint64(14400);
    // Due at 14,400 ms with 4,400 ms gone: 14,400 - 4,400 = 10,000 ms left.
    QTest::newRow("second page, 4.4 s later") << 600 << false << 1 << qint64(4400) << qint64(10000);
    // Past the due time the wait is zero, never negative.
    QTest::newRow("second page, late") << 600 << false << 1 << qint64(20000) << qint64(0);
    QTest::newRow("page 250 after an hour") << 600 << false << 250 << qint64(3600000) << qint64(0);
    // Page 250 is due at 250 × 14.4 s = 3,600 s; at 3,540 s, 60,000 ms remain.
    QTest::newRow("page 250 a minute early") << 600 << false << 250 << qint64(3540000) << qint64(60000);
    // With cookies the allowance is 1,500, so 600 rows are not paced.
    QTest::newRow("600 with cookies, fast") << 600 << true << 500 << qint64(0) << qint64(0);
    // Over 1,500 with cookies, page 10 is due at 10 × 2.4 s = 24 s.
    QTest::newRow("1,501 with cookies") << 1501 << true << 10 << qint64(0) << qint64(24000);
    QTest::newRow("1,501 with cookies, on time") << 1501 << true << 10 << qint64(24000) << qint64(0);
}

void TestResolverPacer::nextRunMayStart()
{
    QFETCH(int, rows);
    QFETCH(bool, cookies);
    QFETCH(int, pagesAsked);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, waitMs);
    // The arguments are the rows in the run, whether cookies are used, the pages already asked and
    // the milliseconds since the run began; the result is the milliseconds still to wait.
    QCOMPARE(resolverWaitMs(rows, cookies, pagesAsked, elapsedMs), waitMs);
}

void TestResolverPacer::pacedRunSaysSoOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cookies");
    QTest::addColumn<QString>("notice");
    QTest::newRow("short") << 40 << false << QString();
    // 600 at 250 an hour is 2.4 h, shown as 2; 300 is 1.2 h, shown as 1.
    QTest::newRow("600") << 600 << false
                         << u"About 2 h for 600 videos: YouTube limits how fast one computer may ask"_s;
    QTest::newRow("300") << 300 << false
                         << u"About 1 h for 300 videos: YouTube limits how fast one computer may ask"_s;
    QTest::newRow("600 with cookies") << 600 << true << QString();
    // 4,000 at 1,500 an hour is about 2.7 h, shown as 3, so the hours are rounded to the nearest
    // whole hour.
    QTest::newRow("4,000 with cookies") << 4000 << true
                                        << u"About 3 h for 4000 videos: YouTube limits how fast one computer may ask"_s;
}

void TestResolverPacer::pacedRunSaysSoOnce()
{
    QFETCH(int, rows);
    QFETCH(bool, cookies);
    QFETCH(QString, notice);
    QCOMPARE(pacingNotice(rows, cookies, TextLookup()), notice);
}

void TestResolverPacer::pacedRunsAskOnePageAtATime()
{
    ResolverPacer pacer;
    pacer.begin(20, false);
    // An unpaced run gets the whole batch it asks for.
    QCOMPARE(pacer.pagesForNextRun(8), 8);
    QVERIFY(pacer.mayStartNow());
    pacer.begin(600, false);
    // A paced run cuts the batch to one page, so each page can be spaced.
    QCOMPARE(pacer.pagesForNextRun(8), 1);
    QVERIFY(pacer.mayStartNow());
    pacer.pagesAsked(1);
    // The second page is due 14.4 s after the first.
    QSignalSpy again(&pacer, &ResolverPacer::mayStartAgain);
    QVERIFY(!pacer.mayStartNow());
    pacer.stop();
    QVERIFY(!again.wait(50));
}

void TestResolverPacer::rateLimitWaitsThreeTimesThenGivesUp()
{
    RateLimitWait wait;
    wait.setWaits({ 1ms, 2ms, 3ms });
    QSignalSpy ended(&wait, &RateLimitWait::ended);
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(wait.begin());
        QVERIFY(wait.isWaiting());
        // More pages meeting the limit meanwhile join the same wait.
        QVERIFY(wait.begin());
        QVERIFY(ended.wait(1000));
        // One ended signal per round, even though begin was called twice in it.
        QCOMPARE(ended.size(), round);
        QVERIFY(!wait.isWaiting());
    }
    // With all three waits used up, begin returns false and no wait starts.
    QVERIFY(!wait.begin());
    QVERIFY(!wait.isWaiting());
}

void TestResolverPacer::resolvedPageStartsTheWaitsAgain()
{
    RateLimitWait wait;
    wait.setWaits({ 1ms, 10min });
    QSignalSpy ended(&wait, &RateLimitWait::ended);
    QVERIFY(wait.begin());
    QVERIFY(ended.wait(1000));
    wait.pageResolved();
    // The first wait again, not the ten minutes.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(wait.begin());
    // The deadline is under a minute away, so the count restarted at the first wait of 1 ms.
    QVERIFY(wait.waitsUntil() < before.addSecs(60));
    QVERIFY(ended.wait(1000));
    wait.stop();
}

QTEST_GUILESS_MAIN(TestResolverPacer)
#include "tst_resolverpacer.moc"
