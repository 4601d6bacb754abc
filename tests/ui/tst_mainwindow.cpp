/*
 * Drives the main window in a fresh test environment and checks three things: what it shows, what
 * it writes to the settings store, and what it hands to the desktop. init creates a new
 * TestEnvironment for each test, while windows() builds the AppWindows only on its first call.
 * That lets a test write settings before the windows exist and then read them back on screen.
 * Message boxes are captured into m_messages instead of being shown, and opened addresses are
 * routed to UrlRecorder through the desktop URL handlers. cleanup destroys the windows before the
 * environment they were built from, then removes the message-box hook.
 */
#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "tools/fakeresolver.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenoticedialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/builtinpicture.h"
#include "ui/widgets/messagebox.h"
#include "window/controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

using namespace Qt::StringLiterals;

// Catches the addresses the program hands to the desktop, instead of opening a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every address handed over, in arrival order; tests read it by index.
    QList<QUrl> opened;
public Q_SLOTS:
    // The name must match the method name given to QDesktopServices::setUrlHandler, which calls
    // this slot by name.
    void open(const QUrl& url) { opened.append(url); }
};

// Returns the first visible QFileDialog among the top-level widgets, or null when none is open;
// hidden file dialogs are passed over.
static QFileDialog* visibleFolderPicker()
{
    const auto shown = QApplication::topLevelWidgets();
    for (QWidget* widget : shown)
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// QTest runs each private slot as one test, with init before it and cleanup after it; each _data
// slot fills the rows for the slot of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartUsesTheDocumentsFolderAndStoresNothing();
    void storedFolderThatExistsIsShownAsStored();
    void storedFolderThatIsGoneFallsBackWithoutChangingTheStore();
    void storedFormatIndex_data();
    void storedFormatIndex();
    void formatChangeIsStored();
    void pickedFolderIsShownAndStored_data();
    void pickedFolderIsShownAndStored();
    void cancelledPickerChangesNothing();
    void storedValueOfTheWrongTypeIsReported();
    void windowsKeepTheirDesignAndDialogsWaitForUse();
    void picturesAreShownFromTheirPixels();
    void keyboardOrder();
    void exitStopsWithoutACloseCommand();
    void closeBoxGivesTheCloseCommand();
    void linksOpenTheirAddresses();
    void dialogsAreShownModallyOverTheMainWindow();

private:
    // Replaced in every init; supplies the settings store, folders and services the windows are
    // built from.
    std::unique_ptr<TestEnvironment> m_env;
    // Stays null until windows() first needs it; reset in cleanup before m_env, since it was built
    // from m_env's services.
    std::unique_ptr<AppWindows> m_windows;
    // Every message box the code would have shown, collected by the hook set in init; several
    // tests require it to stay empty.
    QList<ShownMessage> m_messages;
    AppWindows& windows();
    // Shows the window and starts a run on a row whose resolver hangs until the run is stopped.
    void startHangingRun(FakeResolver& resolver);
};

void TestMainWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_messages.clear();
    // The hook captures this object, so cleanup sets it back to empty and nothing is recorded
    // between tests.
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
}

void TestMainWindow::cleanup()
{
    // The windows go first because they were constructed from the environment's services.
    m_windows.reset();
    m_env.reset();
    setMessageBoxRecorder({});
}

AppWindows& TestMainWindow::windows()
{
    // Lazy construction lets a test write settings first, which the window then reads when it is
    // built.
    if (!m_windows)
        m_windows = std::make_unique<AppWindows>(m_env->services());
    return *m_windows;
}

// With nothing stored, the window shows the default folder under the home Documents folder,
// creates that folder on disk and selects MP3. It still writes neither key to the store.
void TestMainWindow::firstStartUsesTheDocumentsFolderAndStoresNothing()
{
    MainWindow& form = *windows().mainWindow();
    const QString expected = QDir::homePath() + u"/Documents/Quaverly/"_qs;
    QCOMPARE(control<QLineEdit>(&form, u"edOutputDir"_s)->text(), expected);
    QVERIFY(QDir(expected).exists());
    QCOMPARE(control<QComboBox>(&form, u"cbAudioCodec"_s)->currentText(), u"MP3"_qs);
    QVERIFY(!m_env->settings().contains(u"edOutputDir"_qs));
    QVERIFY(!m_env->settings().contains(u"cbAudioCodec"_qs));
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::storedFolderThatExistsIsShownAsStored()
{
    // The trailing separator matters because the field text is compared verbatim with the stored
    // value.
    const QString stored = m_env->rootFolder() + u"My Music/"_qs;
    QVERIFY(QDir().mkpath(stored));
    m_env->settings().write(u"edOutputDir"_qs, stored);
    QCOMPARE(control<QLineEdit>(windows().mainWindow(), u"edOutputDir"_s)->text(), stored);
    // A usable stored folder means the default folder is never created.
    QVERIFY(!QDir(QDir::homePath() + u"/Documents/Quaverly"_qs).exists());
}

void TestMainWindow::storedFolderThatIsGoneFallsBackWithoutChangingTheStore()
{
    // This folder is never made, so the window must fall back to the default on screen while the
    // store keeps the old text unchanged.
    const QString gone = m_env->rootFolder() + u"unplugged-drive/Music/"_qs;
    m_env->settings().write(u"edOutputDir"_qs, gone);
    QCOMPARE(control<QLineEdit>(windows().mainWindow(), u"edOutputDir"_s)->text(),
        QDir::homePath() + u"/Documents/Quaverly/"_qs);
    QCOMPARE(m_env->settings().readText(u"edOutputDir"_qs), gone);
    QVERIFY(!QDir(gone).exists());
}

// The format list has eight entries (indices 0 to 7, checked in windowsKeepTheirDesign...), so 7
// is the last valid index. Both 8 and -1 fall outside the list and must leave nothing selected.
void TestMainWindow::storedFormatIndex_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("FLAC") << 5 << u"FLAC"_qs;
    QTest::newRow("AAC, the last") << 7 << u"AAC"_qs;
    QTest::newRow("beyond the list") << 8 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestMainWindow::storedFormatIndex()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    m_env->settings().write(u"cbAudioCodec"_qs, stored);
    QComboBox* formats = control<QComboBox>(windows().mainWindow(), u"cbAudioCodec"_s);
    QCOMPARE(formats->currentText(), shown);
    // An out-of-range row expects index -1. For example, stored 8 gives empty text and index -1,
    // while stored 5 gives FLAC and index 5.
    QCOMPARE(formats->currentIndex(), shown.isEmpty() ? -1 : stored);
    // Loading an invalid index does not rewrite the store: 8 is still read back as 8.
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), stored);
}

void TestMainWindow::formatChangeIsStored()
{
    QComboBox* formats = control<QComboBox>(windows().mainWindow(), u"cbAudioCodec"_s);
    // Each change of selection is written at once, with no separate save. The second change shows
    // that later choices overwrite earlier ones.
    formats->setCurrentIndex(4);
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), 4);
    formats->setCurrentIndex(2);
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), 2);
}

void TestMainWindow::pickedFolderIsShownAndStored_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("stored");
    // A relative folder gets one separator appended, while the root stays a single separator
    // rather than becoming two.
    QTest::newRow("folder gets one trailing separator") << u"Music/Converted"_qs << u"Music/Converted/"_qs;
    QTest::newRow("root keeps its single separator") << u"/"_qs << u"/"_qs;
}

void TestMainWindow::pickedFolderIsShownAndStored()
{
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    // Only relative rows are created under the test root and made absolute. For example,
    // "Music/Converted" becomes root + "Music/Converted", and the expected value becomes root +
    // "Music/Converted/". The root row already exists and is used as given.
    if (!picked.startsWith(u'/')) {
        QVERIFY(QDir(m_env->rootFolder()).mkpath(picked));
        picked.prepend(m_env->rootFolder());
        stored.prepend(m_env->rootFolder());
    }
    MainWindow& form = *windows().mainWindow();
    // The click has to return while the picker is still open, which means the picker is shown
    // without a blocking exec; the test then drives it directly.
    QTest::mouseClick(control<QPushButton>(&form, u"Button3"_s), Qt::LeftButton);
    QFileDialog* picker = visibleFolderPicker();
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->windowTitle(), u"Select a folder"_qs);
    QVERIFY(form.isEnabled());
    // Setting both the directory and the selection makes the accepted dialog report the picked
    // folder.
    picker->setDirectory(picked);
    picker->selectFile(picked);
    // accept runs through the meta-object as a direct call, so the window updates the field and
    // the store before the next line reads them.
    QMetaObject::invokeMethod(picker, "accept");
    QCOMPARE(control<QLineEdit>(&form, u"edOutputDir"_s)->text(), stored);
    QCOMPARE(m_env->settings().readText(u"edOutputDir"_qs), stored);
}

// Rejecting the picker leaves the field as it was. On a first start the store then still has no
// folder key at all.
void TestMainWindow::cancelledPickerChangesNothing()
{
    MainWindow& form = *windows().mainWindow();
    const QString before = control<QLineEdit>(&form, u"edOutputDir"_s)->text();
    QTest::mouseClick(control<QPushButton>(&form, u"Button3"_s), Qt::LeftButton);
    QFileDialog* picker = visibleFolderPicker();
    QVERIFY(picker);
    picker->reject();
    QCOMPARE(control<QLineEdit>(&form, u"edOutputDir"_s)->text(), before);
    QVERIFY(!m_env->settings().contains(u"edOutputDir"_qs));
}

// A text stored where an index belongs is reported once in settingsProblems, not by a message box.
// The format falls back to index 0 (MP3), and the valid stored folder still loads.
void TestMainWindow::storedValueOfTheWrongTypeIsReported()
{
    m_env->settings().write(u"cbAudioCodec"_qs, u"FLAC"_qs);
    const QString stored = m_env->rootFolder() + u"stored/"_qs;
    QVERIFY(QDir().mkpath(stored));
    m_env->settings().write(u"edOutputDir"_qs, stored);
    MainWindow& form = *windows().mainWindow();
    // Reported once, read as the default; the rest of the start goes on.
    QCOMPARE(m_env->settingsProblems.size(), 1);
    QVERIFY(m_env->settingsProblems.constFirst().contains(u"cbAudioCodec"_qs));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(control<QComboBox>(&form, u"cbAudioCodec"_s)->currentText(), u"MP3"_qs);
    QCOMPARE(control<QLineEdit>(&form, u"edOutputDir"_s)->text(), stored);
    QCOMPARE(m_env->userSettings().encoderSettings().formatIndex, 0);
    // Still one report after the encoder settings were read again, so reading them does not repeat
    // the report.
    QCOMPARE(m_env->settingsProblems.size(), 1);

    // The next choice replaces the value.
    control<QComboBox>(&form, u"cbAudioCodec"_s)->setCurrentIndex(5);
    // Choosing index 5 stores an integer over the bad text value.
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), 5);
}

// Fixes the object names, titles, sizes and actions that other code and tests look up by name, and
// checks that dialogs are only created when first asked for.
void TestMainWindow::windowsKeepTheirDesignAndDialogsWaitForUse()
{
    AppWindows& all = windows();
    MainWindow& form = *all.mainWindow();
    QCOMPARE(form.objectName(), u"Form1"_qs);
    QCOMPARE(form.windowTitle(), u"Quaverly v1.6"_qs);
    QCOMPARE(form.centralWidget()->size(), QSize(736, 468));
    // The dialogs are built on first use, as hidden children of the main window, and only once.
    QVERIFY(form.findChildren<QDialog*>().isEmpty());
    QCOMPARE(all.updateNoticeDialog()->objectName(), u"FrmUpdate2"_qs);
    QCOMPARE(all.encoderOptionsDialog()->objectName(), u"FrmEncoderOptions"_qs);
    QCOMPARE(all.settingsDialog()->objectName(), u"FrmSettings"_qs);
    // Direct children only; matching the recursive count below shows that no other dialog sits
    // deeper in the tree.
    const QList<QDialog*> dialogs = form.findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(dialogs.size(), 3);
    QVERIFY(dialogs.contains(all.settingsDialog()));
    QCOMPARE(form.findChildren<QDialog*>().size(), 3);
    QVERIFY(!all.settingsDialog()->isVisible());
    // With no run at start, Stop is disabled; Convert is drawn in bold.
    QVERIFY(!control<QPushButton>(&form, u"btnStop"_s)->isEnabled());
    QVERIFY(control<QPushButton>(&form, u"btnConvert"_s)->font().bold());
    // Eight formats, which is the index range storedFormatIndex relies on.
    QCOMPARE(control<QComboBox>(&form, u"cbAudioCodec"_s)->count(), 8);
    // QVERIFY2 prints the name as the failure message, so the log shows which action is missing.
    for (const char* name : { "Settings1", "Exit1", "Checkforupdates1", "FollowusonFacebook1", "Visitourwebsite1" })
        QVERIFY2(form.findChild<QAction*>(QString::fromLatin1(name)), name);
}

void TestMainWindow::picturesAreShownFromTheirPixels()
{
    MainWindow& form = *windows().mainWindow();
    const QImage banner = control<QLabel>(&form, u"Image1"_s)->pixmap().toImage();
    QCOMPARE(banner.size(), QSize(736, 82));
    // Drawn, not blank: the banner's corner and middle differ.
    QVERIFY(banner.pixelColor(0, 0) != banner.pixelColor(banner.width() / 2, banner.height() / 2));
    // The badge icon has exactly one size. The window icon has exactly the five listed sizes, in
    // that order.
    QCOMPARE(control<QToolButton>(&form, u"Image2"_s)->icon().availableSizes(), QList<QSize> { QSize(61, 24) });
    QCOMPARE(form.windowIcon().availableSizes(),
        (QList<QSize> { QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64) }));
    // An unknown name gives a null picture instead of failing.
    QVERIFY(builtInPicture(u"no-such-picture"_s).isNull());
}

void TestMainWindow::keyboardOrder()
{
    MainWindow& form = *windows().mainWindow();
    // Every control that Tab reaches, once round from the list: the social badge in the banner
    // comes last, after Stop.
    const QList<QWidget*> expected { control<QTreeView>(&form, u"Lv"_s), control<QPushButton>(&form, u"btnAddFiles"_s),
        control<QPushButton>(&form, u"btnRemove"_s), control<QPushButton>(&form, u"btnClearAll"_s),
        control<QLineEdit>(&form, u"edOutputDir"_s), control<QPushButton>(&form, u"Button3"_s),
        control<QPushButton>(&form, u"btnOpenFolder"_s), control<QPushButton>(&form, u"btnEncoderOptions"_s),
        control<QComboBox>(&form, u"cbAudioCodec"_s), control<QPushButton>(&form, u"btnConvert"_s),
        control<QPushButton>(&form, u"btnStop"_s), control<QToolButton>(&form, u"Image2"_s) };
    // Walks nextInFocusChain from the list all the way round, keeping only widgets whose focus
    // policy includes Tab. Labels and containers in the chain are skipped.
    QList<QWidget*> chain;
    QWidget* widget = control<QTreeView>(&form, u"Lv"_s);
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0)
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget != control<QTreeView>(&form, u"Lv"_s) && chain.size() <= expected.size());
    QCOMPARE(chain, expected);
}

void TestMainWindow::startHangingRun(FakeResolver& resolver)
{
    MainWindow& form = *windows().mainWindow();
    form.show();
    // The window must be exposed before the click for the click to reach a shown button.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QUrl hangs(u"http://www.youtube.com/watch?v=hangs"_s);
    // The hang is set before the row is added and Convert is clicked, so the resolver's very first
    // call blocks.
    resolver.hang(hangs);
    windows().jobs().appendJob(hangs.toString(), u"Hangs"_s);
    QTest::mouseClick(control<QPushButton>(&form, u"btnConvert"_s), Qt::LeftButton);
    // One resolver call means the run has started and is stuck; the buttons must then show the
    // converting state.
    QTRY_COMPARE_WITH_TIMEOUT(resolver.calls().size(), 1, eventWaitMs);
    QVERIFY(!control<QPushButton>(&form, u"btnConvert"_s)->isEnabled());
    QVERIFY(control<QPushButton>(&form, u"btnStop"_s)->isEnabled());
}

void TestMainWindow::exitStopsWithoutACloseCommand()
{
    FakeResolver resolver(m_env->programFolder(), m_env->rootFolder());
    startHangingRun(resolver);
    // A QVERIFY failing inside the helper returns only from the helper, so this test has to stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    MainWindow& form = *windows().mainWindow();
    // Exit must not emit closeCommandReceived; the spy proves the count stays 0.
    QSignalSpy closeCommands(&form, &MainWindow::closeCommandReceived);
    control<QAction>(&form, u"Exit1"_s)->trigger();
    // Stopped as by Stop: Convert is offered again while the run unwinds.
    QVERIFY(control<QPushButton>(&form, u"btnConvert"_s)->isEnabled());
    QVERIFY(!control<QPushButton>(&form, u"btnStop"_s)->isEnabled());
    QCOMPARE(closeCommands.size(), 0);
    // Exit hides the window at once, while the run keeps unwinding until it becomes inactive.
    QVERIFY(!form.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!windows().batchRun().isActive(), eventWaitMs);
    // The hanging row ends as Stopped rather than failed.
    QCOMPARE(windows().jobs().job(0).statusText, u"Stopped"_s);
}

void TestMainWindow::closeBoxGivesTheCloseCommand()
{
    FakeResolver resolver(m_env->programFolder(), m_env->rootFolder());
    startHangingRun(resolver);
    if (QTest::currentTestFailed())
        return;
    MainWindow& form = *windows().mainWindow();
    QSignalSpy closing(&form, &MainWindow::closeCommandReceived);
    // The close is accepted even with a run active, and it emits closeCommandReceived once.
    QVERIFY(form.close());
    QCOMPARE(closing.size(), 1);
    // The run stops, but the controls stay as they are: the window is going.
    QVERIFY(!control<QPushButton>(&form, u"btnConvert"_s)->isEnabled());
    QVERIFY(control<QPushButton>(&form, u"btnStop"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!windows().batchRun().isActive(), eventWaitMs);
    QCOMPARE(windows().jobs().job(0).statusText, u"Stopped"_s);
    // Checked again after the run ends, to show that unwinding emitted no second close command.
    QCOMPARE(closing.size(), 1);
}

void TestMainWindow::linksOpenTheirAddresses()
{
    UrlRecorder recorder;
    // Both schemes go to the recorder before any click and are removed before the checks, so a
    // failing check cannot leave the handlers set.
    QDesktopServices::setUrlHandler(u"https"_qs, &recorder, "open");
    QDesktopServices::setUrlHandler(u"file"_qs, &recorder, "open");
    MainWindow& form = *windows().mainWindow();
    control<QAction>(&form, u"Visitourwebsite1"_s)->trigger();
    QTest::mouseClick(control<QLabel>(&form, u"Label1"_s), Qt::LeftButton);
    control<QAction>(&form, u"FollowusonFacebook1"_s)->trigger();
    QTest::mouseClick(control<QToolButton>(&form, u"Image2"_s), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(&form, u"btnOpenFolder"_s), Qt::LeftButton);
    // Six actions follow, but five addresses are expected. The second Open Folder click, on a
    // folder that does not exist, opens nothing, and the last recorded address comes from the
    // first click on the default folder.
    control<QLineEdit>(&form, u"edOutputDir"_s)->setText(m_env->rootFolder() + u"no-such-folder/"_qs);
    QTest::mouseClick(control<QPushButton>(&form, u"btnOpenFolder"_s), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"https"_qs);
    QDesktopServices::unsetUrlHandler(u"file"_qs);
    QCOMPARE(recorder.opened.size(), 5);
    QCOMPARE(recorder.opened.at(0).host(), u"www.orvenna.com"_qs);
    // The banner label opens the same address as the website action, and the banner badge the same
    // as the social action.
    QCOMPARE(recorder.opened.at(1), recorder.opened.at(0));
    QCOMPARE(recorder.opened.at(2).host(), u"www.facebook.com"_qs);
    QCOMPARE(recorder.opened.at(3), recorder.opened.at(2));
    QCOMPARE(recorder.opened.at(4), QUrl::fromLocalFile(QDir::homePath() + u"/Documents/Quaverly/"_qs));
}

// Both dialogs are shown without blocking the triggering click, because visibility is checked
// straight after it.
void TestMainWindow::dialogsAreShownModallyOverTheMainWindow()
{
    AppWindows& all = windows();
    MainWindow& form = *all.mainWindow();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(control<QPushButton>(&form, u"btnEncoderOptions"_s), Qt::LeftButton);
    QDialog* options = all.encoderOptionsDialog();
    QVERIFY(options->isVisible());
    QCOMPARE(options->windowModality(), Qt::ApplicationModal);
    // The frame centres may differ by at most 6 in Manhattan length; for example, offsets of 3
    // across and 3 down give 6 and still pass.
    QVERIFY((options->frameGeometry().center() - form.frameGeometry().center()).manhattanLength() <= 6);
    options->close();
    QVERIFY(!options->isVisible());
    control<QAction>(&form, u"Settings1"_s)->trigger();
    QVERIFY(all.settingsDialog()->isVisible());
    all.settingsDialog()->close();
}

// Creates the QApplication the widgets need and runs the test slots.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
