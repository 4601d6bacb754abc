// The run's progress on the launcher: the Unity launcher entry signal on a session bus of the
// test's own, as docks read it, for a run whose rows the stand-in tools finish or hold.

#include "core/joblist/joblistmodel.h"
#include "environment/eventwait.h"
#include "environment/privatesessionbus.h"
#include "run/standinrowtools.h"
#include "window/windowundertest.h"

#include <QDBusConnection>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// What a dock hears.
class LauncherListener final : public QObject {
    Q_OBJECT
public:
    struct Update {
        QString application;
        double progress;
        bool visible;
    };
    QList<Update> updates;

public Q_SLOTS:
    void update(const QString& application, const QVariantMap& properties)
    {
        updates.append({ application, properties.value(u"progress"_s).toDouble(),
            properties.value(u"progress-visible"_s).toBool() });
    }
};

QString page(const QString& id)
{
    return u"http://www.youtube.com/watch?v="_s + id;
}

} // namespace

class TestLauncherProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void runProgressReachesTheLauncher();

private:
    PrivateSessionBus m_bus;
    LauncherListener m_listener;
};

void TestLauncherProgress::initTestCase()
{
    QVERIFY2(m_bus.start(), "dbus-daemon (Debian package dbus-daemon) is needed");
    // Before the program first asks for the session bus: it is this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    QDBusConnection dock = QDBusConnection::connectToBus(m_bus.address(), u"dock"_s);
    QVERIFY(dock.isConnected());
    QVERIFY(dock.connect({}, {}, u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s, &m_listener,
        SLOT(update(QString, QVariantMap))));
}

void TestLauncherProgress::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(u"dock"_s);
}

// Three rows: two finish at once, the third is held in its download for a second, so the
// once-a-second report shows the run two thirds through before it ends.
void TestLauncherProgress::runProgressReachesTheLauncher()
{
    StandInRowTools tools;
    WindowUnderTest window;
    window.batchRun.setRowTools(tools);
    window.env.userSettings().setConversionsAtOnce(3);
    for (const QString& id : { u"a"_s, u"b"_s, u"held"_s })
        window.jobs.appendJob(page(id), id);
    tools.setOutcome(page(u"held"_s), StandInRowTools::Step::Download, StandInRowTools::Outcome::Hang);

    QTest::mouseClick(control<QPushButton>(&window.form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(tools.isHanging(page(u"held"_s), StandInRowTools::Step::Download), eventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_listener.updates.size() >= 2, 5000);
    // Beside the bar, the time so far.
    QVERIFY(control<QLabel>(&window.form, u"lblTimeLeft"_s)->text().startsWith(u"Elapsed: 0:0"_s));
    tools.releaseHanging();
    QTRY_VERIFY_WITH_TIMEOUT(!window.batchRun.isActive(), eventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_listener.updates.isEmpty() && !m_listener.updates.last().visible, eventWaitMs);

    QList<int> percents;
    for (const LauncherListener::Update& update : std::as_const(m_listener.updates)) {
        QCOMPARE(update.application, u"application://com.orvenna.Quaverly.desktop"_s);
        percents.append(qRound(update.progress * 100));
    }
    QCOMPARE(percents, (QList<int> { 0, 67, 100, 100 }));
    const QList<bool> visible { true, true, true, false };
    for (qsizetype i = 0; i < visible.size(); ++i)
        QCOMPARE(m_listener.updates.at(i).visible, visible.at(i));
    QVERIFY(control<QLabel>(&window.form, u"lblTimeLeft"_s)->text().isEmpty());
}

QTEST_MAIN(TestLauncherProgress)
#include "tst_launcherprogress.moc"
