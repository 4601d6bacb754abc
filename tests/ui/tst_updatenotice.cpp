/*
 * Drives the update check through real windows: each test builds fresh AppWindows over a new
 * TestEnvironment, routes requests through m_service as the system proxy, and then runs the timed
 * check, triggers the menu command or shows the notice directly. init stops the checker's timer
 * and fixes its clock to testNow, so each test decides when a check runs and what the stored
 * last-check time is compared against. Message boxes are captured in m_boxes through the recorder,
 * and opened https addresses in m_openedUrls through the desktop URL handler. A query counts as
 * finished once the checker owns no UpdateCheck children.
 */
#include "app/appwindows.h"
#include "core/platform/publisheraddresses.h"
#include "core/update/updatechecker.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "http/unreachableproxy.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenoticedialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "window/controls.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Lets MessageIcon serve as a QTest data column in menuCommandAlwaysAnswers_data and be read back
// with QFETCH.
Q_DECLARE_METATYPE(MessageIcon)

namespace {

// Settings key that the checker writes after a successful check; storedLastCheck and timedCheck
// read and seed it through m_env->settings().
const QString lastCheck = u"LastUpdateCheck"_s;
const QString noticeFor170 = u"The new version v1.7.0.0 is available for download."_s;
// Text of the Information box the menu command shows when nothing newer is announced.
const QString latestVersion = u"You already have the latest version."_s;
// Text of the Warning box the menu command shows for a bad status or no network.
const QString connectionError = u"Connection error: check your Internet connection or firewall."_s;

// The fixed "now" of these tests; stored times are given relative to it.
QDateTime testNow()
{
    return QDateTime(QDate(2014, 5, 14), QTime(15, 48, 11, 250));
}

// Writes a time in the day-first, 24-hour layout the checker stores, so that data rows can express
// times relative to testNow. The 250 ms of testNow are dropped, which gives the 15:48:11 the
// checker writes.
QString storedForm(const QDateTime& time)
{
    return time.toString(u"dd/MM/yyyy hh:mm:ss"_s);
}

} // namespace

// What the user sees of the update check: the timed check, the menu command and the notice,
// on real windows, against the fake update server reached through http_proxy.
class TestUpdateNotice : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // Called by name through the https handler registered in initTestCase, so it must stay a slot
    // and keep the name given there.
    void recordOpenedUrl(const QUrl& url) { m_openedUrls.append(url); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void timerIsArmedAtCreationAndRunsTheCheckOnce();
    void timedCheck_data();
    void timedCheck();
    void storedTimeIgnoresTheLocale_data();
    void storedTimeIgnoresTheLocale();
    void menuCommandAlwaysAnswers_data();
    void menuCommandAlwaysAnswers();
    void queryWaitsWithoutBlockingTheWindow();
    void noticeTakesTheVersionInAnyLetterCase_data();
    void noticeTakesTheVersionInAnyLetterCase();
    void noticeIsNotShownTwice();
    void noticeButtons_data();
    void noticeButtons();

private:
    UpdateNoticeDialog* notice() const { return m_windows->updateNoticeDialog(); }
    UpdateChecker& checker() const { return m_windows->updateChecker(); }
    // Registers the answer m_service gives to the next requests for the update information
    // address.
    void announce(const FakeRoute& route) { m_service.addRoute(QUrl(PublisherAddresses::updateInfoAddress()), route); }
    // The update server's answer: the announced file's text, "404" for that status, or "-" for
    // no network at all.
    void serve(const QByteArray& announced);
    // Waits until no version query is running any more.
    bool queriesEnded() const { return checker().findChildren<UpdateCheck*>().isEmpty(); }
    // Returns nullopt when the key is absent, so a first run can be told apart from a stored empty
    // string.
    std::optional<QString> storedLastCheck();
    void verifyNoticeShown(const QString& text);

    // Started once in initTestCase and shared by all tests; clearRequests in init resets the count
    // each test checks.
    FakeVideoService m_service;
    std::unique_ptr<TestEnvironment> m_env;
    // Built from m_env->services(), so cleanup destroys it before m_env, the reverse of the order
    // in init.
    std::unique_ptr<AppWindows> m_windows;
    QList<ShownMessage> m_boxes;
    QList<QUrl> m_openedUrls;
};

void TestUpdateNotice::initTestCase()
{
    QVERIFY(m_service.start());
    // Every https address the app opens lands in recordOpenedUrl instead of a browser, which is
    // how noticeButtons sees the download page being opened.
    QDesktopServices::setUrlHandler(u"https"_s, this, "recordOpenedUrl");
}

void TestUpdateNotice::cleanupTestCase()
{
    // Removes the handler so that no later opening of a URL calls into a destroyed test object.
    QDesktopServices::unsetUrlHandler(u"https"_s);
}

void TestUpdateNotice::init()
{
    // Set again for every test, so requests reach m_service whichever proxy the previous test's
    // serve chose.
    m_service.useAsSystemProxy();
    m_service.clearRequests();
    m_boxes.clear();
    m_openedUrls.clear();
    // Installed before AppWindows is created, so boxes shown during construction are captured as
    // well.
    setMessageBoxRecorder([this](const ShownMessage& box) { m_boxes.append(box); });
    m_env = std::make_unique<TestEnvironment>();
    // Creating the windows arms the checker's single-shot timer, as
    // timerIsArmedAtCreationAndRunsTheCheckOnce shows.
    m_windows = std::make_unique<AppWindows>(m_env->services());
    // The timed check runs only when a test asks for it.
    checker().timer().stop();
    checker().setClock(&testNow);
    // The main window is shown because verifyNoticeShown compares the notice's centre with the
    // main window's frame.
    m_windows->mainWindow()->show();
}

void TestUpdateNotice::cleanup()
{
    m_windows.reset();
    m_env.reset();
    // Drops the lambda that captures this, so no box after the test appends to a stale list.
    setMessageBoxRecorder({});
}

void TestUpdateNotice::serve(const QByteArray& announced)
{
    // A QVERIFY failure here returns only from serve, so the calling test goes on running but is
    // already marked failed.
    if (announced == "-")
        QVERIFY(useUnreachableProxy());
    else if (announced == "404")
        announce(FakeRoute::status(404));
    else
        announce(FakeRoute::bytes(announced));
}

std::optional<QString> TestUpdateNotice::storedLastCheck()
{
    if (!m_env->settings().contains(lastCheck))
        return std::nullopt;
    return m_env->settings().readText(lastCheck);
}

void TestUpdateNotice::verifyNoticeShown(const QString& text)
{
    QVERIFY(notice()->isVisible());
    QCOMPARE(control<QLabel>(notice(), u"Label2"_s)->text(), text);
    QCOMPARE(notice()->windowModality(), Qt::ApplicationModal);
    // Difference of the two frame centres; for example, 4 pixels across and 3 down give a
    // Manhattan length of 7, which passes.
    const QPoint offset = notice()->frameGeometry().center() - m_windows->mainWindow()->frameGeometry().center();
    // Centred up to the width of the window frame, which is not known before the first showing.
    QVERIFY2(offset.manhattanLength() <= 8, qPrintable(QDebug::toString(offset)));
}

void TestUpdateNotice::timerIsArmedAtCreationAndRunsTheCheckOnce()
{
    announce(FakeRoute::bytes("[Quaverly]\r\nVersion=1.7.0.0\r\n"));
    m_windows.reset();
    m_windows = std::make_unique<AppWindows>(m_env->services());
    m_windows->mainWindow()->show();
    checker().setClock(&testNow);
    QTimer* timer = &checker().timer();
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    // The check is scheduled 6000 ms, that is six seconds, after creation.
    QCOMPARE(timer->interval(), 6000);

    // Let it fire now instead of in six seconds.
    timer->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), eventWaitMs);
    verifyNoticeShown(noticeFor170);
    // Seconds precision: the 250 ms of testNow do not appear in the stored text.
    QCOMPARE(storedLastCheck(), u"14/05/2014 15:48:11"_s);
    QVERIFY(!timer->isActive());
    // Exactly one request, so the single-shot timer did not run the check again.
    QCOMPARE(m_service.requests().size(), 1);
}

void TestUpdateNotice::timedCheck_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("announced"); // "-" for no network
    QTest::addColumn<int>("requests");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<QString>("shown");

    // The same text as storedForm(testNow()).
    const QString now = u"14/05/2014 15:48:11"_s;
    const QString hours23Ago = storedForm(testNow().addSecs(-23 * 3600));
    const QString hours25Ago = storedForm(testNow().addSecs(-25 * 3600));
    const QString hours25Ahead = storedForm(testNow().addSecs(25 * 3600));
    const QByteArray v170 = "Version=1.7.0.0";
    const QByteArray own = "Version=1.6.0.0";

    // Columns: notification box ticked, seeded stored value (invalid means key absent), server
    // answer, requests expected at m_service, stored value afterwards (invalid means still
    // absent), notice text (empty means not shown).
    QTest::newRow("first run, new version") << true << QVariant() << v170 << 1 << QVariant(now) << noticeFor170;
    QTest::newRow("first run, own version") << true << QVariant() << own << 1 << QVariant(now) << QString();
    QTest::newRow("empty stored time") << true << QVariant(QString()) << own << 1 << QVariant(now) << QString();
    // The 23- and 25-hour rows bound the wait between timed checks: a check 23 hours old blocks a
    // new request, and one 25 hours old does not.
    QTest::newRow("23 hours ago") << true << QVariant(hours23Ago) << v170 << 0 << QVariant(hours23Ago) << QString();
    QTest::newRow("25 hours ago") << true << QVariant(hours25Ago) << v170 << 1 << QVariant(now) << noticeFor170;
    // A stored time in the future does not block the check; it is overwritten with now.
    QTest::newRow("25 hours ahead") << true << QVariant(hours25Ahead) << own << 1 << QVariant(now) << QString();
    // No request reaches m_service through the unreachable proxy, and the stored time is left as
    // it was.
    QTest::newRow("no network") << true << QVariant(hours25Ago) << QByteArray("-") << 0 << QVariant(hours25Ago)
                                << QString();
    // A request is made, but neither a bad status nor an unreadable version writes the time.
    QTest::newRow("bad status") << true << QVariant() << QByteArray("404") << 1 << QVariant() << QString();
    QTest::newRow("announced text without a dot")
        << true << QVariant() << QByteArray("Version=1234567") << 1 << QVariant() << QString();
    // Stored values that cannot be read as times cause no request, but they are replaced with now.
    QTest::newRow("unreadable text") << true << QVariant(u"yesterday"_s) << v170 << 0 << QVariant(now) << QString();
    QTest::newRow("no such day") << true << QVariant(u"31/02/2014 10:00:00"_s) << v170 << 0 << QVariant(now)
                                 << QString();
    QTest::newRow("stored as a number") << true << QVariant(5) << v170 << 0 << QVariant(now) << QString();
    // With the box unticked nothing is asked and the stored time is not touched, whatever its age.
    QTest::newRow("not wanted") << false << QVariant() << v170 << 0 << QVariant() << QString();
    QTest::newRow("not wanted, old time")
        << false << QVariant(hours25Ago) << v170 << 0 << QVariant(hours25Ago) << QString();
}

void TestUpdateNotice::timedCheck()
{
    QFETCH(bool, ticked);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, announced);
    QFETCH(int, requests);
    QFETCH(QVariant, storedAfter);
    QFETCH(QString, shown);

    control<QCheckBox>(m_windows->settingsDialog(), u"cbxNotifyOnNewVersion"_s)->setChecked(ticked);
    // A string row is written as text, an int row as a number, and an invalid QVariant leaves the
    // key absent.
    if (stored.typeId() == QMetaType::QString)
        m_env->settings().write(lastCheck, stored.toString());
    else if (stored.isValid())
        m_env->settings().write(lastCheck, stored.toInt());
    serve(announced);

    // Called directly rather than waiting for the timer, which init stopped.
    checker().runTimedCheck();
    QTRY_VERIFY_WITH_TIMEOUT(queriesEnded(), eventWaitMs);

    QCOMPARE(m_service.requests().size(), requests);
    if (storedAfter.isValid())
        QCOMPARE(storedLastCheck(), storedAfter.toString());
    else
        QCOMPARE(storedLastCheck(), std::nullopt);
    if (shown.isEmpty())
        QVERIFY(!notice()->isVisible());
    else
        verifyNoticeShown(shown);
    // The timed check shows no message box in any row, including errors.
    QVERIFY(m_boxes.isEmpty());
}

void TestUpdateNotice::storedTimeIgnoresTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("German, dots") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("Dutch, dashes") << QLocale(QLocale::Dutch, QLocale::Netherlands);
    QTest::newRow("Arabic, other digits") << QLocale(QLocale::Arabic, QLocale::Egypt);
}

void TestUpdateNotice::storedTimeIgnoresTheLocale()
{
    QFETCH(QLocale, locale);
    // The current default locale, saved so that it can be restored afterwards.
    const QLocale before;
    QLocale::setDefault(locale);
    announce(FakeRoute::bytes("Version=1.6.0.0"));
    checker().runTimedCheck();
    QTRY_VERIFY_WITH_TIMEOUT(queriesEnded(), eventWaitMs);
    const std::optional<QString> written = storedLastCheck();

    // The next start, an hour later, reads it back and does not ask again.
    checker().setClock([] { return testNow().addSecs(3600); });
    checker().runTimedCheck();
    QTRY_VERIFY_WITH_TIMEOUT(queriesEnded(), eventWaitMs);
    // Restored before any QCOMPARE, because a failing compare returns early and would leave the
    // locale changed for later tests.
    QLocale::setDefault(before);

    QCOMPARE(written, u"14/05/2014 15:48:11"_s);
    // Only one request in total: the second run read the time written under the same locale and
    // found it an hour old.
    QCOMPARE(m_service.requests().size(), 1);
}

void TestUpdateNotice::menuCommandAlwaysAnswers_data()
{
    QTest::addColumn<QByteArray>("announced"); // "-" for no network
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text"); // the notice's text when caption is empty

    const MessageIcon information = MessageIcon::Information;
    const MessageIcon warning = MessageIcon::Warning;
    // An empty caption means the notice is expected instead of a box, with text as its label.
    QTest::newRow("new version") << QByteArray("Version=1.7.0.0") << information << QString() << noticeFor170;
    QTest::newRow("own version") << QByteArray("Version=1.6.0.0") << information << u"Information"_s << latestVersion;
    // A section header without a Version line is answered like the program's own version.
    QTest::newRow("nothing announced") << QByteArray("[Quaverly]") << information << u"Information"_s << latestVersion;
    QTest::newRow("text without a dot") << QByteArray("Version=1234567") << information << u"Information"_s
                                        << latestVersion;
    QTest::newRow("bad status") << QByteArray("404") << warning << u"Warning"_s << connectionError;
    QTest::newRow("no network") << QByteArray("-") << warning << u"Warning"_s << connectionError;
}

void TestUpdateNotice::menuCommandAlwaysAnswers()
{
    QFETCH(QByteArray, announced);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    // The command ignores the choice of notifications and the time of the last check.
    control<QCheckBox>(m_windows->settingsDialog(), u"cbxNotifyOnNewVersion"_s)->setChecked(false);
    // An hour old, which would block a timed check; the command asks anyway.
    const QString recently = storedForm(testNow().addSecs(-3600));
    m_env->settings().write(lastCheck, recently);
    serve(announced);

    control<QAction>(m_windows->mainWindow(), u"Checkforupdates1"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(queriesEnded(), eventWaitMs);

    if (caption.isEmpty()) {
        QVERIFY(m_boxes.isEmpty());
        verifyNoticeShown(text);
    } else {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.constFirst().icon, icon);
        QCOMPARE(m_boxes.constFirst().caption, caption);
        QCOMPARE(m_boxes.constFirst().text, text);
        QVERIFY(!notice()->isVisible());
    }
    // The command leaves the stored time unchanged, even when the check succeeds.
    QCOMPARE(storedLastCheck(), recently);
}

void TestUpdateNotice::queryWaitsWithoutBlockingTheWindow()
{
    // The server holds its answer for 20 seconds, far beyond the 800 ms limit set below, so the
    // query has to give up.
    announce(FakeRoute::bytes("Version=1.7.0.0").delayedBy(20000));
    checker().setTimeLimit(800ms);
    int ticks = 0;
    // Ticks every 20 ms on the window's event loop; at least 10 ticks during the wait show that
    // the loop kept running for about 200 ms.
    QTimer ticker(m_windows->mainWindow());
    connect(&ticker, &QTimer::timeout, m_windows->mainWindow(), [&ticks] { ++ticks; });
    ticker.start(20);

    std::optional<UpdateAnswer> answer;
    checker().query(m_windows->mainWindow(), [&answer](const UpdateAnswer& result) { answer = result; });
    // The callback must not run inside query itself.
    QVERIFY2(!answer, "the query returns at once and answers later");
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
    // A query that runs out of time is answered as NothingNew, not as an error.
    QCOMPARE(answer->outcome, UpdateAnswer::Outcome::NothingNew);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));

    // The silent server's late answer cannot reach the next query, which gets its own.
    announce(FakeRoute::bytes("Version=1.8.0.0"));
    answer.reset();
    checker().query(m_windows->mainWindow(), [&answer](const UpdateAnswer& result) { answer = result; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), eventWaitMs);
    QCOMPARE(answer->outcome, UpdateAnswer::Outcome::NewVersion);
    QCOMPARE(answer->version, u"1.8.0.0"_s);
}

void TestUpdateNotice::noticeTakesTheVersionInAnyLetterCase_data()
{
    QTest::addColumn<QByteArray>("pack"); // empty: no language pack
    QTest::addColumn<QString>("shown");

    QTest::newRow("built-in text") << QByteArray() << noticeFor170;
    // Both %s and %S are replaced with the version.
    QTest::newRow("lower case") << QByteArray("Version %s ist da (%S).") << u"Version v1.7.0.0 ist da (v1.7.0.0)."_s;
    // A text without a placeholder is shown unchanged.
    QTest::newRow("without a place") << QByteArray("Eine neue Version ist da.") << u"Eine neue Version ist da."_s;
}

void TestUpdateNotice::noticeTakesTheVersionInAnyLetterCase()
{
    QFETCH(QByteArray, pack);
    QFETCH(QString, shown);
    if (!pack.isEmpty()) {
        const QString path = m_env->programFolder() + u"Deutsch.ini"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes a one-key pack in the [Language] section; sUpdate3 is the key the notice's text
        // is taken from.
        file.write("[Language]\r\nsUpdate3=" + pack + "\r\n");
        file.close();
        m_env->texts().setLanguageFile(path);
    }
    announce(FakeRoute::bytes("Version=1.7.0.0"));

    control<QAction>(m_windows->mainWindow(), u"Checkforupdates1"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(queriesEnded(), eventWaitMs);
    verifyNoticeShown(shown);
}

void TestUpdateNotice::noticeIsNotShownTwice()
{
    notice()->showNotice(u"1.7.0.0"_s);
    announce(FakeRoute::bytes("Version=1.8.0.0"));

    checker().runTimedCheck();
    control<QAction>(m_windows->mainWindow(), u"Checkforupdates1"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(queriesEnded(), eventWaitMs);

    // Both checks reached the server.
    QCOMPARE(m_service.requests().size(), 2);
    verifyNoticeShown(noticeFor170);
    QVERIFY(m_boxes.isEmpty());
}

void TestUpdateNotice::noticeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<QUrl>>("opened");

    // Yes opens the download page through QDesktopServices; No opens nothing.
    QTest::newRow("Yes") << u"btnYes"_s << QList<QUrl> { QUrl(PublisherAddresses::downloadPageAddress()) };
    QTest::newRow("No") << u"btnNo"_s << QList<QUrl> {};
}

void TestUpdateNotice::noticeButtons()
{
    QFETCH(QString, button);
    QFETCH(QList<QUrl>, opened);
    notice()->showNotice(u"1.7.0.0"_s);
    QVERIFY(notice()->isVisible());

    // The button is found by its object name, taken from the data row.
    QTest::mouseClick(notice()->findChild<QPushButton*>(button), Qt::LeftButton);

    QCOMPARE(m_openedUrls, opened);
    QVERIFY(!notice()->isVisible());
    // Hidden, not destroyed: it can be shown again.
    notice()->showNotice(u"1.7.0.0"_s);
    QVERIFY(notice()->isVisible());
}

QTEST_MAIN(TestUpdateNotice)
#include "tst_updatenotice.moc"
