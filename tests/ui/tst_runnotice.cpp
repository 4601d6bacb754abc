// The notice at the end of a batch run, through the real D-Bus notifier, to a stand-in for the
// desktop's notification service on a private session bus that this test starts itself
// (dbus-daemon on an address in a temporary folder): never the real desktop's bus.

#include "app/appwindows.h"
#include "app/runendactions.h"
#include "core/joblist/joblistmodel.h"
#include "core/platform/dbusnotifier_linux.h"
#include "core/run/batchrun.h"
#include "environment/eventwait.h"
#include "environment/privatesessionbus.h"
#include "environment/testenvironment.h"
#include "ui/mainwindow/mainwindow.h"
#include "window/controls.h"
#include "window/recordingsound.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

struct ReceivedNotice {
    QString appName;
    uint replacesId;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

// Answers Notify as a desktop's notification service would, noting each notice.
class StandInNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<ReceivedNotice> notices;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& /*appIcon*/, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int /*timeout*/)
    {
        notices.append({ appName, replacesId, summary, body, actions, hints });
        return uint(40 + notices.size());
    }
};

// Notes the folders the program hands to the desktop instead of opening them.
class OpenedUrls final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

class TestRunNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noticeOnlyWhenTheWindowIsInactive();
    void actionOpensTheOutputFolder();

private:
    MainWindow& form() const { return *m_windows->mainWindow(); }
    // Runs the list (rows on another site: each fails at once, no tool needed) to its end.
    void runRowsToTheEnd(int rows);
    void makeAnotherWindowActive();

    PrivateSessionBus m_bus;
    QString m_busAddress;
    StandInNotifications m_standIn;
    OpenedUrls m_opened;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<DBusNotifier> m_notifier;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<AppWindows> m_windows;
    RecordingSound m_sound;
    QWidget m_otherWindow;
};

void TestRunNotice::initTestCase()
{
    QVERIFY2(m_bus.start(), "dbus-daemon (Debian package dbus-daemon) is needed");
    m_busAddress = m_bus.address();
    QVERIFY(m_busAddress.startsWith(u"unix:path="_s + m_bus.folder()));

    QDBusConnection service = QDBusConnection::connectToBus(m_busAddress, u"stand-in service"_s);
    QVERIFY(service.isConnected());
    QVERIFY(service.registerObject(u"/org/freedesktop/Notifications"_s, &m_standIn, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(u"org.freedesktop.Notifications"_s));
    QDesktopServices::setUrlHandler(u"file"_s, &m_opened, "open");
}

void TestRunNotice::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QDBusConnection::disconnectFromBus(u"stand-in service"_s);
    QDBusConnection::disconnectFromBus(u"program"_s);
}

void TestRunNotice::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    m_notifier
        = std::make_unique<DBusNotifier>([this] { return QDBusConnection::connectToBus(m_busAddress, u"program"_s); });
    TestEnvironment& env = *m_environment;
    m_services = std::make_unique<AppServices>(AppServices { env.settings(), env.userSettings(), env.texts(),
        env.services().paths, env.power(), env.services().network, *m_notifier });
    m_windows = std::make_unique<AppWindows>(*m_services);
    m_windows->batchRun().setTempBaseFolder(env.rootFolder() + u"tmp"_s);
    m_windows->runEndActions().setCompletionSound(m_sound);
    form().show();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    m_standIn.notices.clear();
    m_opened.urls.clear();
}

void TestRunNotice::cleanup()
{
    m_windows.reset();
    m_services.reset();
    m_notifier.reset();
    m_environment.reset();
    m_otherWindow.hide();
}

void TestRunNotice::runRowsToTheEnd(int rows)
{
    m_windows->jobs().clear();
    for (int row = 0; row < rows; ++row)
        m_windows->jobs().appendJob(u"http://www.example.net/watch?v=%1"_s.arg(row), u"Song"_s);
    QTest::mouseClick(control<QPushButton>(&form(), u"btnConvert"_s), Qt::LeftButton);
    QVERIFY(m_windows->batchRun().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!m_windows->batchRun().isActive(), 10000);
}

void TestRunNotice::makeAnotherWindowActive()
{
    m_otherWindow.show();
    m_otherWindow.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!form().isActiveWindow(), eventWaitMs);
}

void TestRunNotice::noticeOnlyWhenTheWindowIsInactive()
{
    // Watched: the window says it all. Then the user works elsewhere while two rows run.
    runRowsToTheEnd(1);
    makeAnotherWindowActive();
    runRowsToTheEnd(2);

    // Calls on one connection arrive in order: a notice for the first run would come first.
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn.notices.size(), 1, 5000);
    const ReceivedNotice& notice = m_standIn.notices.constFirst();
    QCOMPARE(notice.appName, u"Quaverly"_s);
    QCOMPARE(notice.summary, u"Quaverly: conversion finished"_s);
    QCOMPARE(notice.body, u"Files made: 0\nFailed: 2"_s);
    QCOMPARE(notice.actions, QStringList({ u"default"_s, u"Open folder"_s }));
    QCOMPARE(notice.hints.value(u"desktop-entry"_s).toString(), u"com.orvenna.Quaverly"_s);
    QCOMPARE(notice.replacesId, 0u);
    QVERIFY(m_opened.urls.isEmpty());

    // A later notice replaces this one rather than piling up.
    runRowsToTheEnd(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn.notices.size(), 2, 5000);
    QCOMPARE(m_standIn.notices[1].replacesId, 41u);
    QCOMPARE(m_standIn.notices[1].body, u"Files made: 0\nFailed: 1"_s);
}

void TestRunNotice::actionOpensTheOutputFolder()
{
    makeAnotherWindowActive();
    runRowsToTheEnd(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn.notices.size(), 1, 5000);
    QDBusConnection service = QDBusConnection::connectToBus(m_busAddress, u"stand-in service"_s);
    const auto sendAction = [&service](uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(
            u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
        signal << id << key;
        QVERIFY(service.send(signal));
    };
    // Another program's notice, or another action, is not ours to act on.
    sendAction(7, u"default"_s);
    sendAction(41, u"other"_s);
    sendAction(41, u"default"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_opened.urls.size(), 1, 5000);
    QCOMPARE(m_opened.urls[0], QUrl::fromLocalFile(control<QLineEdit>(&form(), u"edOutputDir"_s)->text()));
}

QTEST_MAIN(TestRunNotice)
#include "tst_runnotice.moc"
