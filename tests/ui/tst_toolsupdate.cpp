// The program's own yt-dlp in the windows: the update in the background at start, the menu
// command's answers, the setting, and a release signed by a key the program does not trust.

#include "core/joblist/joblistmodel.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/toolreleases.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolsmaintenance.h"
#include "environment/eventwait.h"
#include "http/fakevideoservice.h"
#include "media/servedclips.h"
#include "tools/fakerelease.h"
#include "tools/testsigningkey.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/widgets/messagebox.h"
#include "window/windowundertest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the real windows against a local fake release server, to test the background update at
// start, the refusal of a release signed with an untrusted key, the answers of the menu command,
// the setting that turns updates off, a retry after a failure that points to old tools, and
// plain-word explanations of failures.
class TestToolsUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void updatesInTheBackgroundAndTheNextConversionUsesIt();
    void refusesAReleaseSignedByAnotherKeyAndKeepsConverting();
    void menuCommandAnswers_data();
    void menuCommandAnswers();
    void settingTurnsTheAutomaticUpdateOff();
    void rowFailingForOldToolsIsTriedAgainAfterTheUpdate();
    void failedRowExplainsItselfInPlainWords();

private:
    // The windows, made with the tools record removed (as on a first start) when fresh is true.
    void openWindows(bool fresh);
    void addRow(const QString& id);
    // The fake release's script is given this path and notes its runs there; toolsRuns counts one
    // line per run.
    QString toolsRunsNotes() const { return m_window->env.rootFolder() + QStringLiteral("tools-runs"); }
    int toolsRuns() const;

    TestSigningKey m_key;
    // Never added as a trusted key, so releases signed with it must be refused.
    TestSigningKey m_otherKey;
    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    // Rebuilt by openWindows in each test and destroyed in cleanup, so no window state carries
    // over.
    std::unique_ptr<WindowUnderTest> m_window;
    QList<ShownMessage> m_messages;
};

void TestToolsUpdate::initTestCase()
{
    QVERIFY(m_key.isValid());
    QVERIFY(m_otherKey.isValid());
    // Only m_key is trusted, for the whole test case.
    addTrustedReleaseKey(m_key.publicKey());
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(QStringLiteral("/media/")), 10);
    QVERIFY(!m_clips.shortClip.isEmpty());
    // Points the program's release lookups at the fake service; set once, before any window is
    // made.
    qputenv("QUAVERLY_RELEASES_URL", FakeRelease::base(m_service).toString().toUtf8());
}

void TestToolsUpdate::cleanup()
{
    // The window goes first, while the recorder and m_messages still exist for any box shown as it
    // is torn down.
    m_window.reset();
    setMessageBoxRecorder({});
    m_messages.clear();
    // Tests that expect no requests at all rely on this clearing what earlier tests sent.
    m_service.clearRequests();
}

void TestToolsUpdate::openWindows(bool fresh)
{
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
    // A test world's record says "checked just now"; removing it before the event loop runs
    // makes the start look like a first start. The fake resolver beside the program reports
    // Debian's old yt-dlp, which cannot read YouTube today.
    m_window = std::make_unique<WindowUnderTest>();
    // Removed after the window is built but before the event loop runs, so the start check finds
    // no record.
    if (fresh)
        QFile::remove(m_window->env.toolsFolder() + QStringLiteral("tools.json"));
}

void TestToolsUpdate::addRow(const QString& id)
{
    const QUrl page(QStringLiteral("http://www.youtube.com/watch?v=") + id);
    // The resolver answers this page with the short served clip, so the row can complete.
    m_window->resolver.answer(page, m_clips.shortClip);
    m_window->jobs.appendJob(page.toString(), QStringLiteral("Song ") + id);
}

int TestToolsUpdate::toolsRuns() const
{
    QFile notes(toolsRunsNotes());
    // No notes file means the new tools never ran, so zero.
    return notes.open(QIODevice::ReadOnly) ? int(notes.readAll().count('\n')) : 0;
}

void TestToolsUpdate::updatesInTheBackgroundAndTheNextConversionUsesIt()
{
    openWindows(true);
    // A slow release server: the update is still under way while the window is used.
    FakeRelease release(
        FakeRelease::buildScript("2026.10.26", m_clips.shortClip, toolsRunsNotes()) + QByteArray(256 * 1024, '#'),
        m_key);
    // The build is padded with 256 KiB and served in 16 KiB pieces, so the download lasts long
    // enough to check the window while it runs.
    release.buildRoute = FakeRoute::bytes(release.build).paced(16 * 1024, 20);
    release.serve(m_service);
    // No JavaScript runtime on this machine qualifies (Debian's node is 18): Deno comes too.
    FakeDenoRelease(QByteArray("2.5.4")).serve(m_service);

    ToolsMaintenance& maintenance = m_window->windows.toolsMaintenance();
    QSignalSpy finished(&maintenance, &ToolsMaintenance::updateFinished);
    // The update starts by itself from the fresh start; no command triggers it.
    QTRY_VERIFY_WITH_TIMEOUT(maintenance.isUpdating(), 10000);
    // The download shows on the progress bar while no conversion runs.
    auto* bar = control<QProgressBar>(&m_window->form, u"ProgressBar1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);
    // The window answers while the update runs: a menu command opens its dialog at once.
    control<QAction>(&m_window->form, u"Settings1"_s)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windows.settingsDialog()->isVisible(), eventWaitMs);
    // Opening the dialog neither waited for the update nor stopped it.
    QVERIFY(maintenance.isUpdating());
    m_window->windows.settingsDialog()->close();

    QVERIFY(finished.wait(30000));
    const auto result = finished.at(0).at(0).value<ToolUpdateResult>();
    QCOMPARE(result.detail, QString());
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Installed);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QVERIFY(m_messages.isEmpty()); // nobody asked, nothing went wrong: no box
    QVERIFY(QFileInfo(denoRelease().installedPath(m_window->env.toolsFolder())).isExecutable());
    // The bar is reset to 0 of 100 after the update, ready for conversions.
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->maximum(), 100);

    addRow(QStringLiteral("abc"));
    QTest::mouseClick(control<QPushButton>(&m_window->form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 30000);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Completed!"));
    // The conversion went through the newly installed tools once and never called the old
    // resolver.
    QCOMPARE(toolsRuns(), 1);
    QCOMPARE(m_window->resolver.calls(), QStringList());
}

void TestToolsUpdate::refusesAReleaseSignedByAnotherKeyAndKeepsConverting()
{
    openWindows(true);
    FakeRelease release(FakeRelease::buildScript("2026.10.26", m_clips.shortClip, toolsRunsNotes()), m_otherKey);
    release.serve(m_service);
    QSignalSpy finished(&m_window->windows.toolsMaintenance(), &ToolsMaintenance::updateFinished);
    QVERIFY(finished.wait(30000));
    // The refusal is reported as UnknownKey, followed by a single warning box with the signing
    // text.
    QCOMPARE(finished.at(0).at(0).value<ToolUpdateResult>().problem, ToolUpdateResult::Problem::UnknownKey);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).icon, MessageIcon::Warning);
    QVERIFY2(m_messages.at(0).text.contains(u"not signed by yt-dlp's release key"), qPrintable(m_messages.at(0).text));
    // Nothing from the refused release is installed.
    QVERIFY(!QFileInfo::exists(ytDlpRelease().installedPath(m_window->env.toolsFolder())));

    addRow(QStringLiteral("abc"));
    QTest::mouseClick(control<QPushButton>(&m_window->form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 30000);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Completed!"));
    // The conversion fell back to the old resolver once; the new tools never ran.
    QCOMPARE(toolsRuns(), 0);
    QCOMPARE(m_window->resolver.calls().size(), 1);
}

void TestToolsUpdate::menuCommandAnswers_data()
{
    QTest::addColumn<bool>("served");
    QTest::addColumn<int>("updates");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("installs") << true << 1 << MessageIcon::Information << u"yt-dlp 2026.10.26 is installed."_s;
    // Runs the command twice: the first installs, and only the second answer, up to date, is
    // checked.
    QTest::newRow("already up to date") << true << 2 << MessageIcon::Information
                                        << u"The YouTube tools are already up to date (yt-dlp 2026.10.26)."_s;
    QTest::newRow("server unreachable")
        << false << 1 << MessageIcon::Warning
        << u"The YouTube tools could not be updated. The release could not be downloaded"_s;
}

void TestToolsUpdate::menuCommandAnswers()
{
    QFETCH(bool, served);
    QFETCH(int, updates);
    QFETCH(MessageIcon, icon);
    QFETCH(QString, text);
    openWindows(false);
    if (served)
        FakeRelease(FakeRelease::buildScript("2026.10.26"), m_key).serve(m_service);
    else
        m_service.removeRoute(FakeRelease::address(m_service, u"SHA2-256SUMS"_s));

    for (int i = 0; i < updates; ++i) {
        // Cleared each round, so each trigger must produce exactly one message and at(0) is the
        // last answer.
        m_messages.clear();
        control<QAction>(&m_window->form, u"UpdateYouTubetools1"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 1, 30000);
    }
    QCOMPARE(m_messages.at(0).icon, icon);
    // startsWith, because the warning goes on with details after this text.
    QVERIFY2(m_messages.at(0).text.startsWith(text), qPrintable(m_messages.at(0).text));
}

void TestToolsUpdate::settingTurnsTheAutomaticUpdateOff()
{
    {
        TestEnvironment env;
        // A separate environment in its own scope shows the default before the windows change it.
        QVERIFY(env.userSettings().keepToolsUpToDate()); // on by default
    }
    openWindows(false);
    auto* box = control<QCheckBox>(m_window->windows.settingsDialog(), u"cbxUpdateTools"_s);
    QVERIFY(box->isChecked());
    // click() toggles without a mouse event, so the dialog need not be shown.
    box->click();
    QVERIFY(!m_window->env.userSettings().keepToolsUpToDate());

    // Off: a first start with an old resolver asks no release server.
    FakeRelease(FakeRelease::buildScript("2026.10.26"), m_key).serve(m_service);
    // Makes checkAtStart see a first start, which would update if the setting were on.
    QFile::remove(m_window->env.toolsFolder() + QStringLiteral("tools.json"));
    ToolsMaintenance& maintenance = m_window->windows.toolsMaintenance();
    maintenance.checkAtStart();
    // Turning the setting off also stops the update after a failed row.
    QVERIFY(!maintenance.updateAfterFailure());
    // Gives a wrongly started update a second to reach the server; no request may arrive.
    QTest::qWait(1000);
    QVERIFY(!maintenance.isUpdating());
    QVERIFY(m_service.requests().isEmpty());
}

void TestToolsUpdate::rowFailingForOldToolsIsTriedAgainAfterTheUpdate()
{
    openWindows(false);
    const QUrl page(u"http://www.youtube.com/watch?v=old"_s);
    // A 403 from the old copy counts as a sign of old tools and starts an update, after which the
    // row is tried again.
    m_window->resolver.fail(page, u"ERROR: unable to download video data: HTTP Error 403: Forbidden"_s);
    m_window->jobs.appendJob(page.toString(), u"Song"_s);
    FakeRelease(FakeRelease::buildScript("2026.10.26", m_clips.shortClip, toolsRunsNotes()), m_key).serve(m_service);

    QTest::mouseClick(control<QPushButton>(&m_window->form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 30000);
    QCOMPARE(m_window->jobs.job(0).statusText, u"Completed!"_s);
    QCOMPARE(m_window->resolver.calls().size(), 1); // the old copy once
    QCOMPARE(toolsRuns(), 1); // then the new one
    QVERIFY(m_messages.isEmpty());

    // A second such failure within 30 minutes does not start another update.
    m_window->jobs.appendJob(page.toString(), u"Song"_s);
    // With the new copy gone, only the time limit can keep a second failure from updating again.
    QFile::remove(ytDlpRelease().installedPath(m_window->env.toolsFolder()));
    QVERIFY(!m_window->windows.toolsMaintenance().updateAfterFailure());
}

void TestToolsUpdate::failedRowExplainsItselfInPlainWords()
{
    openWindows(false);
    const QUrl page(u"http://www.youtube.com/watch?v=gone"_s);
    const QString raw = u"ERROR: [youtube] gone: Video unavailable"_s;
    m_window->resolver.fail(page, raw);
    m_window->jobs.appendJob(page.toString(), u"Song"_s);
    QTest::mouseClick(control<QPushButton>(&m_window->form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 30000);
    // The details put the plain explanation first, then a blank line, then the resolver's raw
    // error.
    QCOMPARE(m_window->jobs.job(0).stage.details, u"This video is unavailable, private or removed.\n\n"_s + raw);
    QVERIFY(!m_window->windows.toolsMaintenance().isUpdating());
    // Unavailable is a fault of the video, so the server gets no request.
    QVERIFY(m_service.requests().isEmpty()); // not a sign of old tools: no update
}

QTEST_MAIN(TestToolsUpdate)
#include "tst_toolsupdate.moc"
