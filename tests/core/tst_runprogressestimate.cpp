/*
 * Checks how a run's progress is estimated. It covers the done fraction of the rows added to a
 * run, read from their stages in a JobListModel, and the remaining time worked out from elapsed
 * time and that fraction. It also covers how a duration is written.
 */
#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"
#include "core/run/runprogressestimate.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestRunProgressEstimate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fractionOfTheRunsRows_data();
    void fractionOfTheRunsRows();
    void remainingTime_data();
    void remainingTime();
    void durationText_data();
    void durationText();
};

void TestRunProgressEstimate::fractionOfTheRunsRows_data()
{
    QTest::addColumn<QList<RowStage>>("rows"); // every row is in the run
    QTest::addColumn<double>("fraction");

    const RowStage ready = RowStage::ready();
    QTest::newRow("all ready") << QList<RowStage> { ready, ready } << 0.0;
    QTest::newRow("one done of two") << QList<RowStage> { RowStage::completed(), ready } << 0.5;
    QTest::newRow("failed and stopped count as done")
        << QList<RowStage> { RowStage::failed(RowStage::Failure::CannotDownload), RowStage::stopped() } << 1.0;
    QTest::newRow("converted before counts as done") << QList<RowStage> { RowStage::convertedBefore(u"/a.mp3"_s) }
                                                     << 1.0;
    QTest::newRow("resolving has not begun") << QList<RowStage> { RowStage::resolving() } << 0.0;
    // A download counts for the first half of a row: 50 of 100 bytes gives 0.5 × 0.5 = 0.25.
    QTest::newRow("half downloaded") << QList<RowStage> { RowStage::downloading(RowProgress { 50, 100 }) } << 0.25;
    // With no total known, the download counts nothing yet.
    QTest::newRow("size unknown") << QList<RowStage> { RowStage::downloading(RowProgress { 50, 0 }) } << 0.0;
    // Converting is the second half: 0.5 + 0.5 × 30 / 60 = 0.75.
    QTest::newRow("half converted") << QList<RowStage> { RowStage::converting(RowProgress { 30, 60 }) } << 0.75;
}

void TestRunProgressEstimate::fractionOfTheRunsRows()
{
    QFETCH(QList<RowStage>, rows);
    QFETCH(double, fraction);

    const TextLookup texts;
    JobListModel jobs(texts);
    // Row 0 converts but is not added to the run, so a fraction that counted it would not match.
    jobs.appendJob(u"http://www.youtube.com/watch?v=outside"_s, {});
    jobs.setStage(0, RowStage::converting(RowProgress { 1, 100 }));
    QList<quint64> ids;
    for (const RowStage& stage : rows) {
        jobs.appendJob(u"http://www.youtube.com/watch?v=%1"_s.arg(jobs.rowCount()), {});
        jobs.setStage(jobs.rowCount() - 1, stage);
        ids.append(jobs.job(jobs.rowCount() - 1).id);
    }
    RunProgressEstimate estimate(jobs);
    QVERIFY(!estimate.isRunning());
    estimate.addRows(ids);
    QVERIFY(estimate.isRunning());
    QCOMPARE(estimate.fraction(), fraction);
    // A row taken off the list has nothing left to do.
    jobs.removeJobs({ 1 });
    QVERIFY(estimate.fraction() >= fraction);
    // Clearing ends the run: the fraction and the elapsed time go back to zero.
    estimate.clear();
    QCOMPARE(estimate.fraction(), 0.0);
    QCOMPARE(estimate.elapsedMs(), 0);
}

void TestRunProgressEstimate::remainingTime_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("remainingMs"); // -1: not known

    // With nothing done the remaining time is unknown, however long the run has gone.
    QTest::newRow("nothing done") << 10000LL << 0.0 << -1LL;
    // Half done after one second still gives no estimate.
    QTest::newRow("too early") << 1000LL << 0.5 << -1LL;
    // Remaining is elapsed × (1 − fraction) / fraction: 30000 × 0.75 / 0.25 = 90000.
    QTest::newRow("a quarter") << 30000LL << 0.25 << 90000LL;
    QTest::newRow("half") << 60000LL << 0.5 << 60000LL;
    QTest::newRow("all") << 60000LL << 1.0 << 0LL;
}

void TestRunProgressEstimate::remainingTime()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(double, fraction);
    QFETCH(qint64, remainingMs);

    QCOMPARE(RunProgressEstimate::remainingMs(elapsedMs, fraction).value_or(-1), remainingMs);
}

void TestRunProgressEstimate::durationText_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0LL << u"0:00"_s;
    // Part seconds are dropped, and negative times show as zero.
    QTest::newRow("under a second") << 999LL << u"0:00"_s;
    QTest::newRow("seconds") << 7000LL << u"0:07"_s;
    QTest::newRow("minutes") << 754000LL << u"12:34"_s;
    // From one hour on, hours lead and minutes take two digits.
    QTest::newRow("an hour") << 3600000LL << u"1:00:00"_s;
    QTest::newRow("hours") << (2 * 3600 + 5 * 60 + 9) * 1000LL << u"2:05:09"_s;
    QTest::newRow("negative") << -5000LL << u"0:00"_s;
}

void TestRunProgressEstimate::durationText()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);

    QCOMPARE(RunProgressEstimate::durationText(milliseconds), text);
}

QTEST_GUILESS_MAIN(TestRunProgressEstimate)
#include "tst_runprogressestimate.moc"
