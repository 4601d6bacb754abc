// What a run starts next, from the steps its rows are at: which rows take the transcoders,
// which start downloading, whether the resolver is wanted and how many pages it is asked about.

#include "core/run/runscheduling.h"

#include <QTest>

namespace {

using S = RowStep;
using Steps = std::vector<RowStep>;

} // namespace

// These declarations let the vector of steps and the StepCounts struct be addColumn types and be
// read by QFETCH.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(StepCounts)

class TestRunScheduling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts_data();
    void counts();
    void rowsToConvert_data();
    void rowsToConvert();
    void rowsToDownload_data();
    void rowsToDownload();
    void resolverWanted_data();
    void resolverWanted();
    void resolverBatchSize_data();
    void resolverBatchSize();
};

// countSteps sums the rows into one StepCounts, which is compared whole through its ==.
void TestRunScheduling::counts_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<StepCounts>("counts");
    QTest::newRow("none") << Steps {} << StepCounts {};
    // A row waiting for its media's moment is on its way like one downloading.
    QTest::newRow("one of each") << Steps { S::Finished, S::Converting, S::Downloaded, S::WaitingForMedia,
        S::Downloading, S::Resolved, S::Resolving, S::WaitingForTools, S::Waiting }
                                 << StepCounts { 1, 3, 3, 2, 2 };
    // The counts depend on order as well as on steps: the Downloaded row here comes before the
    // first Resolved row and is not counted as ahead.
    QTest::newRow("prepared after the first resolved one is not ahead")
        << Steps { S::Downloaded, S::Resolved, S::Downloading, S::Resolved } << StepCounts { 0, 2, 1, 2, 1 };
}

void TestRunScheduling::counts()
{
    QFETCH(Steps, steps);
    QFETCH(StepCounts, counts);
    QVERIFY(countSteps(steps) == counts);
}

// rowsToConvert returns the indexes of rows to hand to a transcoder, given how many may convert at
// once.
void TestRunScheduling::rowsToConvert_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<QList<int>>("rows");
    // With one transcoder, only the first row whose media is in starts.
    QTest::newRow("one at a time, the first row") << Steps { S::Downloaded, S::Downloaded } << 1 << QList<int> { 0 };
    QTest::newRow("one at a time, after finished rows")
        << Steps { S::Finished, S::Finished, S::Downloaded } << 1 << QList<int> { 2 };
    // One at a time, a row whose media is in waits for the rows before it, whatever they do.
    QTest::newRow("one at a time, an earlier row downloading")
        << Steps { S::Downloading, S::Downloaded } << 1 << QList<int> {};
    QTest::newRow("one at a time, an earlier row converting")
        << Steps { S::Converting, S::Downloaded } << 1 << QList<int> {};
    // With two free transcoders, the downloading row 0 is passed over and rows 1 and 2 start; row
    // 3 waits.
    QTest::newRow("two at once, past a row still downloading")
        << Steps { S::Downloading, S::Downloaded, S::Downloaded, S::Downloaded } << 2 << QList<int> { 1, 2 };
    // Three transcoders with one busy leave two free: rows 1 and 2.
    QTest::newRow("three at once, one converting already")
        << Steps { S::Converting, S::Downloaded, S::Downloaded, S::Downloaded } << 3 << QList<int> { 1, 2 };
    // Two converting rows fill two transcoders, so nothing starts.
    QTest::newRow("every transcoder busy")
        << Steps { S::Converting, S::Converting, S::Downloaded } << 2 << QList<int> {};
}

void TestRunScheduling::rowsToConvert()
{
    QFETCH(Steps, steps);
    QFETCH(int, atOnce);
    // The leading :: names the free function, which the slot of the same name would otherwise
    // hide.
    QTEST(::rowsToConvert(steps, atOnce), "rows");
}

// The second number caps how many rows download at once; the first, the transcoder count, limits
// how many rows are prepared ahead.
void TestRunScheduling::rowsToDownload_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<int>("downloadsAtOnce");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("the first resolved row") << Steps { S::Resolved, S::Resolved } << 1 << 1 << QList<int> { 0 };
    QTest::newRow("one download at a time") << Steps { S::Downloading, S::Resolved } << 1 << 1 << QList<int> {};
    // A row waiting for its media takes the one download place.
    QTest::newRow("waiting for the media counts as a download")
        << Steps { S::WaitingForMedia, S::Resolved } << 1 << 1 << QList<int> {};
    // Two download places take the first two resolved rows.
    QTest::newRow("two downloads at once")
        << Steps { S::Resolved, S::Resolved, S::Resolved } << 1 << 2 << QList<int> { 0, 1 };
    // One at a time with one download: a row converting and one whose media is in are enough.
    QTest::newRow("enough prepared ahead")
        << Steps { S::Converting, S::Downloaded, S::Downloaded, S::Resolved } << 1 << 1 << QList<int> {};
    // With one Downloaded row ahead of the converting one there is still room, so row 2, the first
    // resolved row, starts.
    QTest::newRow("room for one more ahead")
        << Steps { S::Converting, S::Downloaded, S::Resolved, S::Resolved } << 1 << 1 << QList<int> { 2 };
    // With no Resolved row, nothing can start downloading.
    QTest::newRow("nothing resolved") << Steps { S::Waiting, S::Resolving } << 2 << 2 << QList<int> {};
}

void TestRunScheduling::rowsToDownload()
{
    QFETCH(Steps, steps);
    QFETCH(int, atOnce);
    QFETCH(int, downloadsAtOnce);
    QTEST(::rowsToDownload(steps, atOnce, downloadsAtOnce), "rows");
}

void TestRunScheduling::resolverWanted_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("nothing on its way") << Steps { S::Waiting, S::Waiting } << 1 << true;
    // Resolving, Resolved and Downloading rows are on their way: three of them still want the
    // resolver with one transcoder.
    QTest::newRow("three on their way, one at a time")
        << Steps { S::Resolving, S::Resolved, S::Downloading, S::Waiting } << 1 << true;
    // A fourth, the Downloaded row, makes enough for one transcoder.
    QTest::newRow("four on their way, one at a time")
        << Steps { S::Resolving, S::Resolved, S::Downloading, S::Downloaded, S::Waiting } << 1 << false;
    // Two transcoders want more rows ahead, so four on their way still call for the resolver.
    QTest::newRow("four on their way, two at once")
        << Steps { S::Resolving, S::Resolved, S::Downloading, S::Downloaded, S::Waiting } << 2 << true;
    // Converting rows and rows waiting for a tools update hold no place ahead.
    QTest::newRow("converting and waiting for tools")
        << Steps { S::Converting, S::Converting, S::WaitingForTools, S::Waiting } << 1 << true;
}

void TestRunScheduling::resolverWanted()
{
    QFETCH(Steps, steps);
    QFETCH(int, atOnce);
    QTEST(::resolverWanted(steps, atOnce), "wanted");
}

void TestRunScheduling::resolverBatchSize_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("pagesPerRun");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<int>("size");
    // With no row finished yet, the batch is one more than the transcoders: 1 gives 2.
    QTest::newRow("first run, one at a time") << Steps(10, S::Waiting) << 20 << 1 << 2;
    // Four transcoders give 5.
    QTest::newRow("first run, four at once") << Steps(10, S::Waiting) << 20 << 4 << 5;
    // The pages per run cap it: 4 + 1 = 5 is cut to 3.
    QTest::newRow("first run, the resolver takes fewer") << Steps(10, S::Waiting) << 3 << 4 << 3;
    // Once a row has finished, the full pages per run are asked for.
    QTest::newRow("a later run") << Steps { S::Finished, S::Waiting, S::Waiting } << 20 << 1 << 20;
}

void TestRunScheduling::resolverBatchSize()
{
    QFETCH(Steps, steps);
    QFETCH(int, pagesPerRun);
    QFETCH(int, atOnce);
    QTEST(::resolverBatchSize(steps, pagesPerRun, atOnce), "size");
}

QTEST_GUILESS_MAIN(TestRunScheduling)
#include "tst_runscheduling.moc"
