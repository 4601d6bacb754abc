// Convert and Stop in the main window: the start checks, the button states of a run, the
// progress bar, and Stop, Exit and the close command in the middle of a run.

#include "core/joblist/joblistmodel.h"
#include "core/platform/terminationrequests.h"
#include "environment/eventwait.h"
#include "environment/leftbehind.h"
#include "http/fakevideoservice.h"
#include "media/servedclips.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/widgets/messagebox.h"
#include "window/windowundertest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QUrl page(const QString& id)
{
    return QUrl(QStringLiteral("http://www.youtube.com/watch?v=") + id);
}

QFileDialog* visibleCookiesFilePicker(const QWidget& dialog)
{
    // A picker closed before may still be on its way out.
    const auto pickers = dialog.findChildren<QFileDialog*>(QStringLiteral("CookiesFilePicker"));
    const auto shown = std::find_if(pickers.cbegin(), pickers.cend(), [](QFileDialog* picker) { return picker->isVisible(); });
    return shown != pickers.cend() ? *shown : nullptr;
}

// The options the resolver was given before "--".
QStringList optionsOf(const QStringList& arguments)
{
    return arguments.mid(0, arguments.indexOf(QStringLiteral("--")));
}

} // namespace

class TestConvertCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startChecks_data();
    void startChecks();
    void buttonsFollowTheRun();
    void progressBarFollowsTheTranscoder();
    void exitStopsTheRun();
    void closeCommandEndsTheRunThenTheProgram_data();
    void closeCommandEndsTheRunThenTheProgram();
    void cookiesChosenInSettingsReachTheResolver_data();
    void cookiesChosenInSettingsReachTheResolver();
    void cookiesFileIsAskedForAndNeverShown();

private:
    void addRow(const QString& id, const QString& title, const QUrl& media = {});
    // Enabled state of Paste URL, Convert, Stop, Remove, Clear.
    QList<bool> buttons() const;
    QStringList outputFiles() const;
    // The window's own state, for what its controls do not show.
    const MainWindowState& state() const;

    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    std::unique_ptr<WindowUnderTest> m_window;
    MainWindow* m_form = nullptr;
    QList<ShownMessage> m_messages;
};

const QList<bool> idle { true, true, false, true, true };
const QList<bool> running { false, false, true, false, false };
const QList<bool> stopping { true, true, false, false, false };

void TestConvertCommand::initTestCase()
{
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(QStringLiteral("/media/")), 600);
    QVERIFY(!m_clips.shortClip.isEmpty());
}

void TestConvertCommand::init()
{
    m_messages.clear();
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
    m_window = std::make_unique<WindowUnderTest>();
    m_form = &m_window->form;
    QVERIFY(m_form->findChild<MainWindowState*>());
}

void TestConvertCommand::cleanup()
{
    QCOMPARE(LeftBehind(m_window->tempBase), QString());
    m_window.reset();
    setMessageBoxRecorder({});
}

void TestConvertCommand::addRow(const QString& id, const QString& title, const QUrl& media)
{
    if (!media.isEmpty())
        m_window->resolver.answer(page(id), media);
    m_window->jobs.appendJob(page(id).toString(), title);
}

QList<bool> TestConvertCommand::buttons() const
{
    return { control<QPushButton>(m_form, u"btnAddFiles"_s)->isEnabled(),
        control<QPushButton>(m_form, u"btnConvert"_s)->isEnabled(),
        control<QPushButton>(m_form, u"btnStop"_s)->isEnabled(),
        control<QPushButton>(m_form, u"btnRemove"_s)->isEnabled(),
        control<QPushButton>(m_form, u"btnClearAll"_s)->isEnabled() };
}

const MainWindowState& TestConvertCommand::state() const
{
    return *m_form->findChild<MainWindowState*>();
}

QStringList TestConvertCommand::outputFiles() const
{
    return QDir(control<QLineEdit>(m_form, u"edOutputDir"_s)->text()).entryList(QDir::Files | QDir::Hidden);
}

void TestConvertCommand::startChecks_data()
{
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<QString>("folder"); // relative to the test's root; empty: the default
    QTest::addColumn<QString>("message");

    QTest::newRow("empty list") << false << QString() << QStringLiteral("There are no URLs to download!");
    QTest::newRow("missing folder") << true << QStringLiteral("gone/")
                                    << QStringLiteral("The destination folder does not exist!");
    QTest::newRow("a file, not a folder")
        << true << QStringLiteral("settings-file") << QStringLiteral("The destination folder does not exist!");
    QTest::newRow("no folder at all") << true << QStringLiteral("-")
                                      << QStringLiteral("The destination folder does not exist!");
}

void TestConvertCommand::startChecks()
{
    QFETCH(bool, withRow);
    QFETCH(QString, folder);
    QFETCH(QString, message);

    if (withRow)
        addRow(QStringLiteral("abc"), QStringLiteral("Song"), m_clips.shortClip);
    if (folder == u"-")
        control<QLineEdit>(m_form, u"edOutputDir"_s)->clear();
    else if (folder == u"settings-file")
        control<QLineEdit>(m_form, u"edOutputDir"_s)->setText(m_window->env.settingsPath());
    else if (!folder.isEmpty())
        control<QLineEdit>(m_form, u"edOutputDir"_s)->setText(m_window->env.rootFolder() + folder);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.constFirst().icon, MessageIcon::Warning);
    QCOMPARE(m_messages.constFirst().caption, QStringLiteral("Quaverly"));
    QCOMPARE(m_messages.constFirst().text, message);
    QVERIFY(!m_window->batchRun.isActive());
    QCOMPARE(buttons(), idle);
    QCOMPARE(m_window->resolver.calls(), QStringList());
}

void TestConvertCommand::buttonsFollowTheRun()
{
    m_window->resolver.hang(page(QStringLiteral("hangs")));
    m_window->jobs.appendJob(page(QStringLiteral("hangs")).toString(), QStringLiteral("Hangs"));
    // Both requests are left over from before, the run's and the window's; the run starts
    // without them.
    QSignalSpy closeCommands(m_form, &MainWindow::closeCommandReceived);
    m_window->batchRun.requestStop();
    QCloseEvent closing;
    QApplication::sendEvent(m_form, &closing);
    QCOMPARE(closeCommands.size(), 1);
    QVERIFY(state().closeRequested());
    QSignalSpy finished(&m_window->batchRun, &BatchRun::finished);

    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QCOMPARE(buttons(), running);
    QCOMPARE(state().run(), MainWindowState::Run::Converting);
    QVERIFY(!state().closeRequested());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->resolver.calls().size(), 1, eventWaitMs);

    QTest::mouseClick(control<QPushButton>(m_form, u"btnStop"_s), Qt::LeftButton);
    QCOMPARE(buttons(), stopping);
    QCOMPARE(state().run(), MainWindowState::Run::Unwinding);
    // Convert is back while the stopped run unwinds; a click then starts nothing.
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QVERIFY(finished.wait(5000));
    QCOMPARE(buttons(), idle);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Stopped"));
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_window->resolver.calls().size(), 1);
    QVERIFY(m_messages.isEmpty());
}

void TestConvertCommand::progressBarFollowsTheTranscoder()
{
    // One at a time the bar follows the row at work (several at once, it counts rows).
    m_window->env.userSettings().setConversionsAtOnce(1);
    addRow(QStringLiteral("long"), QStringLiteral("Long"), m_clips.longClip);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    // While transcoding the bar counts the input's seconds.
    QTRY_COMPARE_WITH_TIMEOUT(control<QProgressBar>(m_form, u"ProgressBar1"_s)->maximum(), 600, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(control<QProgressBar>(m_form, u"ProgressBar1"_s)->value() > 0, 10000);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnStop"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), eventWaitMs);
    QCOMPARE(control<QProgressBar>(m_form, u"ProgressBar1"_s)->value(), 0);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Stopped"));
    QCOMPARE(outputFiles(), QStringList());
}

void TestConvertCommand::exitStopsTheRun()
{
    m_window->resolver.hang(page(QStringLiteral("hangs")));
    m_window->jobs.appendJob(page(QStringLiteral("hangs")).toString(), QStringLiteral("Hangs"));
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->resolver.calls().size(), 1, eventWaitMs);

    QSignalSpy closeCommands(m_form, &MainWindow::closeCommandReceived);
    control<QAction>(m_form, u"Exit1"_s)->trigger();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(state().run(), MainWindowState::Run::Unwinding);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), eventWaitMs);
    // Exit stops the run itself: its closing is no close command, but the window is going.
    QCOMPARE(closeCommands.size(), 0);
    QVERIFY(state().closeRequested());
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Stopped"));
}

void TestConvertCommand::closeCommandEndsTheRunThenTheProgram_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::addColumn<int>("powerOffs");
    QTest::newRow("close box") << false << 1;
    // What a logout sends: the program ends the same way, but never powers the computer off.
    QTest::newRow("SIGTERM") << true << 0;
}

// The window closes at once; the program ends only when the run has unwound: the row cut short,
// its partial output deleted, the tools ended, the end-of-run actions done.
void TestConvertCommand::closeCommandEndsTheRunThenTheProgram()
{
    QFETCH(bool, bySignal);
    QFETCH(int, powerOffs);
    TerminationRequests termination;
    m_window->windows.followTerminationRequests(termination);
    m_window->env.userSettings().setConversionsAtOnce(1);
    addRow(QStringLiteral("long"), QStringLiteral("Long"), m_clips.longClip);
    addRow(QStringLiteral("after"), QStringLiteral("After"), m_clips.shortClip);
    control<QCheckBox>(m_window->windows.settingsDialog(), u"CheckBox1"_s)->setChecked(true);
    control<QCheckBox>(m_window->windows.settingsDialog(), u"CheckBox2"_s)->setChecked(true);
    QVERIFY(QDir().mkpath(m_window->env.programFolder() + QStringLiteral("sound")));
    QVERIFY(QFile::copy(QStringLiteral(QUAVERLY_SOURCE_DIR "/data/sound/music-box-big-daddy.wav"),
        m_window->env.programFolder() + QStringLiteral("sound/music-box-big-daddy.wav")));
    m_window->sound.playMilliseconds = 500;
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(control<QProgressBar>(m_form, u"ProgressBar1"_s)->maximum(), 600, 20000);
    // The transcoder is writing, under a name of its own until the output is complete, beside the
    // lock that marks it in use.
    QTRY_COMPARE_WITH_TIMEOUT(outputFiles().size(), 2, eventWaitMs);
    QVERIFY(outputFiles().constFirst() != QStringLiteral("Long.mp3"));
    QCOMPARE(outputFiles().constLast(), outputFiles().constFirst() + QStringLiteral(".lock"));

    bool runActiveAtQuit = true;
    int soundsEndedAtQuit = -1;
    connect(qApp, &QCoreApplication::aboutToQuit, this, [&] {
        runActiveAtQuit = m_window->batchRun.isActive();
        soundsEndedAtQuit = m_window->sound.ended;
    });
    QTimer::singleShot(0, m_form, [this, bySignal] {
        if (bySignal)
            ::raise(SIGTERM);
        else
            m_form->close();
    });
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); }); // a program that never ends fails
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(state().closeRequested());
    QVERIFY(!runActiveAtQuit);
    QCOMPARE(soundsEndedAtQuit, 1);
    QCOMPARE(m_window->env.power().requests, powerOffs);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Stopped"));
    // The next row was being prepared while the first converted: it had started too.
    QCOMPARE(m_window->jobs.job(1).statusText, QStringLiteral("Stopped"));
    QCOMPARE(outputFiles(), QStringList());
}

QTEST_MAIN(TestConvertCommand)
void TestConvertCommand::cookiesChosenInSettingsReachTheResolver_data()
{
    QTest::addColumn<QString>("typed"); // what the user types on the list to pick an entry
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("cookieOptions");
    QTest::newRow("Firefox") << u"F"_s << u"firefox"_s
                             << QStringList { u"--cookies-from-browser"_s, u"firefox"_s };
    QTest::newRow("Vivaldi") << u"V"_s << u"vivaldi"_s
                             << QStringList { u"--cookies-from-browser"_s, u"vivaldi"_s };
    QTest::newRow("no browser") << u"N"_s << u"none"_s << QStringList();
}

void TestConvertCommand::cookiesChosenInSettingsReachTheResolver()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, cookieOptions);
    // Chrome stored before: the choice below replaces it.
    m_window->env.settings().write(u"cbCookies"_s, u"chrome"_s);
    {
        SettingsDialog dialog(m_window->env.services(), m_form);
        dialog.show();
        auto* list = control<QComboBox>(&dialog, u"cbCookies"_s);
        QCOMPARE(list->currentText(), u"Chrome"_s);
        QTest::keyClicks(list, typed);
        QCOMPARE(m_window->env.settings().readText(u"cbCookies"_s), stored);
        QVERIFY(visibleCookiesFilePicker(dialog) == nullptr);
    }
    addRow(QStringLiteral("abc"), QStringLiteral("Song"), m_clips.shortClip);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 20000);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Completed!"));
    const QStringList options = optionsOf(m_window->resolver.lastArguments());
    QVERIFY(!options.isEmpty());
    const qsizetype at = options.indexOf(u"--cookies-from-browser"_s);
    QCOMPARE(at < 0 ? QStringList() : options.mid(at, 2), cookieOptions);
    QVERIFY(!options.contains(u"--cookies"_s));
}

void TestConvertCommand::cookiesFileIsAskedForAndNeverShown()
{
    const QString cookiesFile = m_window->env.rootFolder() + u"exported cookies.txt"_s;
    QFile file(cookiesFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Netscape HTTP Cookie File\n");
    file.close();
    {
        SettingsDialog dialog(m_window->env.services(), m_form);
        dialog.show();
        auto* list = control<QComboBox>(&dialog, u"cbCookies"_s);
        // The file entry is the last. Cancelled, the list shows what is stored: no cookies.
        QTest::keyClick(list, Qt::Key_End);
        QFileDialog* picker = visibleCookiesFilePicker(dialog);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), u"Choose a cookies.txt file"_s);
        picker->reject();
        QCOMPARE(list->currentText(), u"No browser"_s);
        QVERIFY(!m_window->env.settings().contains(u"cbCookies"_s));
        // Chosen, the settings page shows the file.
        QTest::keyClick(list, Qt::Key_End);
        picker = visibleCookiesFilePicker(dialog);
        QVERIFY(picker);
        picker->selectFile(cookiesFile);
        QMetaObject::invokeMethod(picker, "accept");
        QCOMPARE(list->currentText(), u"A cookies.txt file..."_s);
        QCOMPARE(control<QLabel>(&dialog, u"lblCookiesFile"_s)->text(), cookiesFile);
        QCOMPARE(m_window->env.settings().readText(u"cbCookies"_s), u"file"_s);
        QCOMPARE(m_window->env.settings().readText(u"CookiesFile"_s), cookiesFile);
    }
    // The resolver fails naming the file: the row's tooltip does not.
    m_window->resolver.fail(page(u"abc"_s),
        u"ERROR: [youtube] abc: Sign in to confirm you're not a bot (cookies loaded from "_s + cookiesFile + u')');
    m_window->jobs.appendJob(page(u"abc"_s).toString(), u"Song"_s);
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), 20000);
    const QStringList options = optionsOf(m_window->resolver.lastArguments());
    const qsizetype at = options.indexOf(u"--cookies"_s);
    QVERIFY(at >= 0);
    // A private copy of the file, never the user's own: the resolver saves its cookie jar back
    // into the file it is given.
    QCOMPARE(QFileInfo(options.value(at + 1)).fileName(), u"cookies.txt"_s);
    QVERIFY(options.value(at + 1) != cookiesFile);
    const JobListModel::Job& row = m_window->jobs.job(0);
    QCOMPARE(row.statusText, QStringLiteral("Error: Cannot download this video"));
    QVERIFY2(row.stage.details.contains(u"Menu > Settings > Use cookies from"_s), qPrintable(row.stage.details));
    QVERIFY2(row.stage.details.contains(u"cookies.txt)"_s), qPrintable(row.stage.details));
    QVERIFY2(!row.stage.details.contains(cookiesFile), qPrintable(row.stage.details));
}

#include "tst_convertcommand.moc"
