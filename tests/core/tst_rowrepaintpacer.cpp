// How often a row's counts are told to the views, on a clock this test moves by hand: a row's
// first count at once, further ones at most once an interval, a held-back count at its due time
// and never before, a new stage taking what was held back.

#include "core/joblist/rowrepaintpacer.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

class HandMovedClock final : public PacingClock {
public:
    qint64 now() const override { return m_now; }
    void setAlarm(qint64 at) override { m_alarm = at; }
    void clearAlarm() override { m_alarm.reset(); }
    bool alarmIsSet() const override { return m_alarm.has_value(); }

    // Moves the time on, ringing an alarm that has come due as the event loop would.
    void moveTo(qint64 time)
    {
        m_now = time;
        if (m_alarm && *m_alarm <= m_now) {
            m_alarm.reset();
            Q_EMIT rings();
        }
    }

private:
    qint64 m_now = 1000;
    std::optional<qint64> m_alarm;
};

using DueRows = QHash<quint64, QList<int>>;

constexpr int display = 0;
constexpr int stage = 1;

} // namespace

class TestRowRepaintPacer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void furtherCountsWaitForTheInterval();
    void eachRowKeepsItsOwnTime();
    void aToldChangeTakesWhatWasHeld();
    void forgottenRowsAreNotTold();
    void noIntervalTellsEveryCount();

private:
    DueRows lastDue() const { return m_due->constLast().constFirst().value<DueRows>(); }

    HandMovedClock* m_clock = nullptr;
    std::unique_ptr<RowRepaintPacer> m_pacer;
    std::unique_ptr<QSignalSpy> m_due;
};

void TestRowRepaintPacer::init()
{
    auto clock = std::make_unique<HandMovedClock>();
    m_clock = clock.get();
    m_pacer = std::make_unique<RowRepaintPacer>(100ms, std::move(clock));
    m_due = std::make_unique<QSignalSpy>(m_pacer.get(), &RowRepaintPacer::due);
}

void TestRowRepaintPacer::furtherCountsWaitForTheInterval()
{
    QVERIFY(m_pacer->mayTellCount(7, { stage }));
    m_clock->moveTo(1010);
    QVERIFY(!m_pacer->mayTellCount(7, { stage }));
    m_clock->moveTo(1050);
    QVERIFY(!m_pacer->mayTellCount(7, { display }));
    m_clock->moveTo(1099);
    QCOMPARE(m_due->size(), 0);
    // Due 100 ms after the count told: told once, with every role the held counts touched.
    m_clock->moveTo(1100);
    QCOMPARE(m_due->size(), 1);
    QCOMPARE(lastDue().keys(), QList<quint64> { 7 });
    QCOMPARE(lastDue().value(7), (QList<int> { stage, display }));
    // Telling it started the interval again.
    m_clock->moveTo(1150);
    QVERIFY(!m_pacer->mayTellCount(7, { stage }));
    m_clock->moveTo(1199);
    QCOMPARE(m_due->size(), 1);
    m_clock->moveTo(1200);
    QCOMPARE(m_due->size(), 2);
    // A count after a quiet interval is told at once.
    m_clock->moveTo(1400);
    QVERIFY(m_pacer->mayTellCount(7, { stage }));
    m_clock->moveTo(5000);
    QCOMPARE(m_due->size(), 2);
}

void TestRowRepaintPacer::eachRowKeepsItsOwnTime()
{
    QVERIFY(m_pacer->mayTellCount(1, { stage }));
    m_clock->moveTo(1040);
    QVERIFY(m_pacer->mayTellCount(2, { stage })); // another row: its first count
    QVERIFY(!m_pacer->mayTellCount(1, { stage }));
    QVERIFY(!m_pacer->mayTellCount(2, { display }));
    m_clock->moveTo(1100);
    QCOMPARE(m_due->size(), 1);
    QCOMPARE(lastDue().keys(), QList<quint64> { 1 });
    m_clock->moveTo(1139);
    QCOMPARE(m_due->size(), 1);
    m_clock->moveTo(1140);
    QCOMPARE(m_due->size(), 2);
    QCOMPARE(lastDue().keys(), QList<quint64> { 2 });
    QCOMPARE(lastDue().value(2), QList<int> { display });
}

void TestRowRepaintPacer::aToldChangeTakesWhatWasHeld()
{
    QVERIFY(m_pacer->mayTellCount(3, { stage }));
    m_clock->moveTo(1020);
    QVERIFY(!m_pacer->mayTellCount(3, { stage }));
    m_pacer->told(3); // a new stage, told at once
    m_clock->moveTo(2000);
    QCOMPARE(m_due->size(), 0);
    // The told change counts as the row's last: the next count waits its interval from there.
    m_pacer->told(3);
    m_clock->moveTo(2050);
    QVERIFY(!m_pacer->mayTellCount(3, { stage }));
    m_clock->moveTo(2100);
    QCOMPARE(m_due->size(), 1);
}

void TestRowRepaintPacer::forgottenRowsAreNotTold()
{
    QVERIFY(m_pacer->mayTellCount(4, { stage }));
    QVERIFY(m_pacer->mayTellCount(5, { stage }));
    QVERIFY(m_pacer->mayTellCount(6, { stage }));
    m_clock->moveTo(1010);
    QVERIFY(!m_pacer->mayTellCount(4, { stage }));
    QVERIFY(!m_pacer->mayTellCount(5, { stage }));
    m_pacer->forget(4);
    m_clock->moveTo(1100);
    QCOMPARE(m_due->size(), 1);
    QCOMPARE(lastDue().keys(), QList<quint64> { 5 });
    // A forgotten row starts afresh: its next count is its first.
    QVERIFY(m_pacer->mayTellCount(4, { stage }));

    // A cleared list tells nothing it held, and every row starts afresh.
    m_clock->moveTo(1150);
    QVERIFY(!m_pacer->mayTellCount(4, { stage }));
    m_pacer->clear();
    QVERIFY(!m_clock->alarmIsSet());
    m_clock->moveTo(3000);
    QCOMPARE(m_due->size(), 1);
    QVERIFY(m_pacer->mayTellCount(4, { stage }));
}

void TestRowRepaintPacer::noIntervalTellsEveryCount()
{
    m_pacer->setInterval(0ms);
    for (int count = 0; count < 5; ++count)
        QVERIFY(m_pacer->mayTellCount(8, { stage }));
    QVERIFY(!m_clock->alarmIsSet());
    m_clock->moveTo(5000);
    QCOMPARE(m_due->size(), 0);
}

QTEST_GUILESS_MAIN(TestRowRepaintPacer)
#include "tst_rowrepaintpacer.moc"
