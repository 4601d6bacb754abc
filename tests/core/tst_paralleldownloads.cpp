/*
 * Checks how ParallelDownloads picks the number of downloads to run side by side from byte counts
 * reported with a timestamp and the count running when they arrived. The helper feeds one whole
 * measurement per count, the data rows pair the combined rates seen at each count with the count
 * expected back, and a separate test checks that a measurement shorter than
 * ParallelDownloads::measuringMilliseconds leaves the choice at one.
 */
#include "core/download/paralleldownloads.h"

#include <QList>
#include <QTest>

// How many downloads run side by side, from the combined rates measured with each count.
class TestParallelDownloads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheMeasuredRates_data();
    void followsTheMeasuredRates();
    void aShortMeasurementIsNotBelieved();
};

namespace {

constexpr qint64 kib = 1024;

// Two seconds at each count in turn, each at its combined rate (bytes per second), reported
// every 100 ms as a download would.
ParallelDownloads measured(const QList<qint64>& combinedRates)
{
    ParallelDownloads rule;
    qint64 now = 0;
    // Each count gets 21 reports 100 ms apart, spanning 2000 ms; at 256 KiB/s each report carries
    // 262144 / 10 = 26214 bytes. now keeps rising across counts, so reports never go back in time.
    for (int i = 0; i < combinedRates.size(); ++i) {
        for (int tick = 0; tick <= 20; ++tick, now += 100)
            rule.noteReceived(i + 1, combinedRates.at(i) / 10, now);
    }
    return rule;
}

} // namespace

void TestParallelDownloads::followsTheMeasuredRates_data()
{
    QTest::addColumn<QList<qint64>>("combinedRates");
    QTest::addColumn<int>("atOnce");
    QTest::newRow("nothing measured yet") << QList<qint64> {} << 1;
    QTest::newRow("one measured: a second is tried") << QList<qint64> { 256 * kib } << 2;
    QTest::newRow("one fills the line") << QList<qint64> { 100000 * kib, 100000 * kib } << 1;
    // 1200 / 1000 is a 20% gain from the second download, which this row expects not to be enough
    // to keep it.
    QTest::newRow("a second adds a little, not a quarter") << QList<qint64> { 1000 * kib, 1200 * kib } << 1;
    QTest::newRow("held to 256 KB/s per connection: a third is tried") << QList<qint64> { 256 * kib, 512 * kib } << 3;
    QTest::newRow("held per connection, the line takes three")
        << QList<qint64> { 256 * kib, 512 * kib, 768 * kib, 800 * kib } << 3;
    QTest::newRow("held per connection, the line takes all four")
        << QList<qint64> { 256 * kib, 512 * kib, 768 * kib, 1024 * kib } << 4;
}

void TestParallelDownloads::followsTheMeasuredRates()
{
    QFETCH(QList<qint64>, combinedRates);
    QFETCH(int, atOnce);
    QCOMPARE(measured(combinedRates).downloadsAtOnce(), atOnce);
}

void TestParallelDownloads::aShortMeasurementIsNotBelieved()
{
    ParallelDownloads rule;
    // The zero-byte report at time 0 starts the measurement; the next one, a millisecond short of
    // the limit, must not change the answer, while the one exactly at the limit does.
    rule.noteReceived(1, 0, 0);
    rule.noteReceived(1, 256 * kib, ParallelDownloads::measuringMilliseconds - 1);
    QCOMPARE(rule.downloadsAtOnce(), 1);
    rule.noteReceived(1, 256 * kib, ParallelDownloads::measuringMilliseconds);
    QCOMPARE(rule.downloadsAtOnce(), 2);
}

QTEST_GUILESS_MAIN(TestParallelDownloads)
#include "tst_paralleldownloads.moc"
