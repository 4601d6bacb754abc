// The main window's state on its own: where each sequence of events leaves it and what it offers
// there. The window's own tests check that the controls follow it.

#include "ui/mainwindow/mainwindowstate.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using Run = MainWindowState::Run;

// Registers Run with the meta-type system, which QTest::addColumn<Run> and QFETCH require.
Q_DECLARE_METATYPE(MainWindowState::Run)

namespace {

// Maps each event word used in the data rows to the state method it calls. at() throws on an
// unknown word, so a misspelt row fails rather than being skipped. The map is built once, on first
// use.
const std::map<QString, std::function<void(MainWindowState&)>>& events()
{
    static const std::map<QString, std::function<void(MainWindowState&)>> all {
        { u"add"_s, &MainWindowState::startAdding },
        { u"added"_s, &MainWindowState::finishAdding },
        { u"list"_s, &MainWindowState::startListing },
        { u"listed"_s, &MainWindowState::finishListing },
        { u"convert"_s, &MainWindowState::startRun },
        { u"stop"_s, &MainWindowState::requestStop },
        { u"close"_s, &MainWindowState::requestClose },
        { u"ended"_s, &MainWindowState::finishRun },
    };
    return all;
}

} // namespace

class TestMainWindowState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsEvents_data();
    void followsEvents();
    void closeRequestIsClearedByTheNextRun();
};

// Each row replays its events on a fresh state and gives the expected phase, the adding and
// closing flags, and the five offers in the column's order.
void TestMainWindowState::followsEvents_data()
{
    QTest::addColumn<QStringList>("sequence");
    QTest::addColumn<Run>("run");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("closing");
    // Add addresses, edit the list, Convert offered, a run may start, Stop offered.
    QTest::addColumn<QList<bool>>("offers");

    // Idle offers everything except Stop, while converting offers only Stop. Unwinding allows
    // adding addresses and shows Convert, but allows neither editing the list nor starting a run.
    const QList<bool> idle { true, true, true, true, false };
    const QList<bool> converting { false, false, false, false, true };
    const QList<bool> unwinding { true, false, true, false, false };
    QTest::newRow("at start") << QStringList() << Run::Idle << false << false << idle;
    QTest::newRow("adding") << QStringList { u"add"_s } << Run::Idle << true << false
                            << QList<bool> { false, true, true, true, false };
    QTest::newRow("added") << QStringList { u"add"_s, u"added"_s } << Run::Idle << false << false << idle;
    QTest::newRow("converting") << QStringList { u"convert"_s } << Run::Converting << false << false << converting;
    QTest::newRow("run started while adding")
        << QStringList { u"add"_s, u"convert"_s, u"added"_s } << Run::Converting << false << false << converting;
    QTest::newRow("stopped: unwinding") << QStringList { u"convert"_s, u"stop"_s } << Run::Unwinding << false << false
                                        << unwinding;
    // While unwinding with adding still under way, adding more addresses is refused as well, so
    // only Convert is shown.
    QTest::newRow("stopped while adding: adding waits for its pages") << QStringList { u"add"_s, u"convert"_s,
        u"stop"_s } << Run::Unwinding << true << false << QList<bool> { false, false, true, false, false };
    QTest::newRow("pages in while unwinding")
        << QStringList { u"add"_s, u"convert"_s, u"stop"_s, u"added"_s } << Run::Unwinding << false << false << unwinding;
    // A run ending before adding finishes returns to Idle with adding still set, so adding
    // addresses stays barred.
    QTest::newRow("run ended while adding") << QStringList { u"add"_s, u"convert"_s, u"ended"_s } << Run::Idle << true << false
                                            << QList<bool> { false, true, true, true, false };
    QTest::newRow("unwound") << QStringList { u"convert"_s, u"stop"_s, u"ended"_s } << Run::Idle << false << false << idle;
    QTest::newRow("run ended by itself") << QStringList { u"convert"_s, u"ended"_s } << Run::Idle << false << false << idle;
    QTest::newRow("closed during a run: the window is going, its controls stay")
        << QStringList { u"convert"_s, u"close"_s } << Run::Converting << false << true << converting;
    QTest::newRow("Exit during a run: stopped, and the window is going")
        << QStringList { u"convert"_s, u"stop"_s, u"close"_s } << Run::Unwinding << false << true << unwinding;
    // startRun forgets an earlier close request.
    QTest::newRow("closed, then a run: the close is forgotten")
        << QStringList { u"close"_s, u"convert"_s } << Run::Converting << false << false << converting;
    QTest::newRow("Stop with no run") << QStringList { u"stop"_s } << Run::Idle << false << false << idle;
    // Reading a list is the one Idle case that offers Stop. Finishing the list withdraws Stop,
    // although adding continues.
    QTest::newRow("reading a list: Stop ends it") << QStringList { u"add"_s, u"list"_s } << Run::Idle << true << false
                                                  << QList<bool> { false, true, true, true, true };
    QTest::newRow("list read, pages still coming") << QStringList { u"add"_s, u"list"_s, u"listed"_s } << Run::Idle
                                                   << true << false << QList<bool> { false, true, true, true, false };
}

void TestMainWindowState::followsEvents()
{
    QFETCH(QStringList, sequence);
    QFETCH(Run, run);
    QFETCH(bool, adding);
    QFETCH(bool, closing);
    QFETCH(QList<bool>, offers);

    MainWindowState state;
    // Events are applied strictly in row order, because the same events in another order lead to
    // different states.
    for (const QString& event : sequence)
        events().at(event)(state);
    QCOMPARE(state.run(), run);
    QCOMPARE(state.isAdding(), adding);
    QCOMPARE(state.closeRequested(), closing);
    QCOMPARE((QList<bool> { state.canAddAddresses(), state.canEditList(), state.offersConvert(), state.canStartRun(),
                 state.canStop() }),
        offers);
}

void TestMainWindowState::closeRequestIsClearedByTheNextRun()
{
    MainWindowState state;
    QSignalSpy changed(&state, &MainWindowState::changed);
    // Stop and close with no run emit nothing: changed is announced only by startRun and by the
    // Stop that comes during the run.
    state.requestStop();
    state.requestClose();
    // Stop with no run leaves nothing to unwind.
    QCOMPARE(state.run(), Run::Idle);
    QVERIFY(state.closeRequested());
    state.startRun();
    QCOMPARE(state.run(), Run::Converting);
    QVERIFY(!state.closeRequested());
    state.requestStop();
    QCOMPARE(state.run(), Run::Unwinding);
    // Stop during a run does not set the close request; only requestClose does.
    QVERIFY(!state.closeRequested());
    // Every change of what the window offers is announced; a close request changes none.
    QCOMPARE(changed.size(), 2);
}

// Creates the application object and runs both test slots.
QTEST_MAIN(TestMainWindowState)
#include "tst_mainwindowstate.moc"
