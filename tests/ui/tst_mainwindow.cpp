#include "app/appwindows.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "environment/testenvironment.h"
#include "ui/dialogs/updatenotice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// Catches the addresses the program hands to the desktop, instead of opening a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

static QFileDialog* visibleFolderPicker()
{
    const auto shown = QApplication::topLevelWidgets();
    for (QWidget* widget : shown)
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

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
    void windowsAreCreatedInOrderAndKeepTheirDesign();
    void keyboardOrder();
    void exitStopsWithoutTheCloseFlag();
    void closeCommandSetsTheCloseFlag();
    void linksOpenTheirAddresses();
    void dialogsAreShownModallyOverTheMainWindow();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppWindows> m_windows;
    QList<ShownMessage> m_messages;
    AppWindows& windows();
};

void TestMainWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_messages.clear();
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
}

void TestMainWindow::cleanup()
{
    m_windows.reset();
    m_env.reset();
    setMessageBoxRecorder({});
}

AppWindows& TestMainWindow::windows()
{
    if (!m_windows)
        m_windows = std::make_unique<AppWindows>(m_env->services());
    return *m_windows;
}

void TestMainWindow::firstStartUsesTheDocumentsFolderAndStoresNothing()
{
    TForm1& form = *windows().Form1();
    const QString expected = QDir::homePath() + u"/Documents/Quaverly/"_qs;
    QCOMPARE(form.edOutputDir->text(), expected);
    QVERIFY(QDir(expected).exists());
    QCOMPARE(form.cbAudioCodec->currentText(), u"MP3"_qs);
    QVERIFY(!m_env->settings().contains(u"edOutputDir"_qs));
    QVERIFY(!m_env->settings().contains(u"cbAudioCodec"_qs));
    QVERIFY(m_messages.isEmpty());
}

void TestMainWindow::storedFolderThatExistsIsShownAsStored()
{
    const QString stored = m_env->rootFolder() + u"My Music/"_qs;
    QVERIFY(QDir().mkpath(stored));
    m_env->settings().write(u"edOutputDir"_qs, stored);
    QCOMPARE(windows().Form1()->edOutputDir->text(), stored);
    QVERIFY(!QDir(QDir::homePath() + u"/Documents/Quaverly"_qs).exists());
}

void TestMainWindow::storedFolderThatIsGoneFallsBackWithoutChangingTheStore()
{
    const QString gone = m_env->rootFolder() + u"unplugged-drive/Music/"_qs;
    m_env->settings().write(u"edOutputDir"_qs, gone);
    QCOMPARE(windows().Form1()->edOutputDir->text(), QDir::homePath() + u"/Documents/Quaverly/"_qs);
    QCOMPARE(m_env->settings().readText(u"edOutputDir"_qs), gone);
    QVERIFY(!QDir(gone).exists());
}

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
    QComboBox* formats = windows().Form1()->cbAudioCodec;
    QCOMPARE(formats->currentText(), shown);
    QCOMPARE(formats->currentIndex(), shown.isEmpty() ? -1 : stored);
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), stored);
}

void TestMainWindow::formatChangeIsStored()
{
    QComboBox* formats = windows().Form1()->cbAudioCodec;
    formats->setCurrentIndex(4);
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), 4);
    formats->setCurrentIndex(2);
    QCOMPARE(m_env->settings().readInt(u"cbAudioCodec"_qs), 2);
}

void TestMainWindow::pickedFolderIsShownAndStored_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("folder gets one trailing separator") << u"Music/Converted"_qs << u"Music/Converted/"_qs;
    QTest::newRow("root keeps its single separator") << u"/"_qs << u"/"_qs;
}

void TestMainWindow::pickedFolderIsShownAndStored()
{
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    if (!picked.startsWith(u'/')) {
        QVERIFY(QDir(m_env->rootFolder()).mkpath(picked));
        picked.prepend(m_env->rootFolder());
        stored.prepend(m_env->rootFolder());
    }
    TForm1& form = *windows().Form1();
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QFileDialog* picker = visibleFolderPicker();
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->windowTitle(), u"Select a folder"_qs);
    QVERIFY(form.isEnabled());
    picker->setDirectory(picked);
    picker->selectFile(picked);
    QMetaObject::invokeMethod(picker, "accept");
    QCOMPARE(form.edOutputDir->text(), stored);
    QCOMPARE(m_env->settings().readText(u"edOutputDir"_qs), stored);
}

void TestMainWindow::cancelledPickerChangesNothing()
{
    TForm1& form = *windows().Form1();
    const QString before = form.edOutputDir->text();
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QFileDialog* picker = visibleFolderPicker();
    QVERIFY(picker);
    picker->reject();
    QCOMPARE(form.edOutputDir->text(), before);
    QVERIFY(!m_env->settings().contains(u"edOutputDir"_qs));
}

void TestMainWindow::storedValueOfTheWrongTypeIsReported()
{
    m_env->settings().write(u"cbAudioCodec"_qs, u"FLAC"_qs);
    TForm1& form = *windows().Form1();
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.constFirst().icon, MessageIcon::Critical);
    QVERIFY(m_messages.constFirst().text.contains(u"cbAudioCodec"_qs));
    QCOMPARE(form.cbAudioCodec->currentText(), u"MP3"_qs);
}

void TestMainWindow::windowsAreCreatedInOrderAndKeepTheirDesign()
{
    AppWindows& all = windows();
    TForm1& form = *all.Form1();
    QCOMPARE(form.objectName(), u"Form1"_qs);
    QCOMPARE(form.windowTitle(), u"Quaverly v1.6"_qs);
    QCOMPARE(form.centralWidget()->size(), QSize(736, 468));
    QCOMPARE(all.FrmUpdate2()->objectName(), u"FrmUpdate2"_qs);
    QCOMPARE(all.FrmEncoderOptions()->objectName(), u"FrmEncoderOptions"_qs);
    QCOMPARE(all.FrmSettings()->objectName(), u"FrmSettings"_qs);
    const QObjectList children = form.children();
    QVERIFY(children.indexOf(all.FrmUpdate2()) < children.indexOf(all.FrmEncoderOptions()));
    QVERIFY(children.indexOf(all.FrmEncoderOptions()) < children.indexOf(all.FrmSettings()));
    QVERIFY(!all.FrmSettings()->isVisible());
    QVERIFY(!form.btnStop->isEnabled());
    QVERIFY(form.btnConvert->font().bold());
    QCOMPARE(form.cbAudioCodec->count(), 8);
    for (const char* name : {"Settings1", "Exit1", "Checkforupdates1", "FollowusonFacebook1", "Visitourwebsite1"})
        QVERIFY2(form.findChild<QAction*>(QString::fromLatin1(name)), name);
}

void TestMainWindow::keyboardOrder()
{
    TForm1& form = *windows().Form1();
    const QList<QWidget*> expected{form.Lv,           form.btnAddFiles,  form.btnRemove,    form.btnClearAll,
                                   form.edOutputDir,  form.Button3,      form.btnOpenFolder, form.btnEncoderOptions,
                                   form.cbAudioCodec, form.btnConvert,   form.btnStop};
    QList<QWidget*> chain;
    QWidget* widget = form.Lv;
    do {
        if (expected.contains(widget))
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget != form.Lv && chain.size() < expected.size());
    QCOMPARE(chain, expected);
}

void TestMainWindow::exitStopsWithoutTheCloseFlag()
{
    TForm1& form = *windows().Form1();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.btnConvert->setEnabled(false);
    form.btnStop->setEnabled(true);
    form.Exit1->trigger();
    QVERIFY(form.StopRequested);
    QVERIFY(!form.CloseRequested);
    QVERIFY(form.btnConvert->isEnabled());
    QVERIFY(!form.btnStop->isEnabled());
    QVERIFY(!form.isVisible());
}

void TestMainWindow::closeCommandSetsTheCloseFlag()
{
    TForm1& form = *windows().Form1();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy closing(&form, &TForm1::closeCommandReceived);
    QVERIFY(form.close());
    QVERIFY(form.CloseRequested);
    QVERIFY(!form.StopRequested);
    QCOMPARE(closing.size(), 1);
}

void TestMainWindow::linksOpenTheirAddresses()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"https"_qs, &recorder, "open");
    QDesktopServices::setUrlHandler(u"file"_qs, &recorder, "open");
    TForm1& form = *windows().Form1();
    form.Visitourwebsite1->trigger();
    form.FollowusonFacebook1->trigger();
    QTest::mouseClick(form.Image2, Qt::LeftButton);
    QTest::mouseClick(form.btnOpenFolder, Qt::LeftButton);
    form.edOutputDir->setText(m_env->rootFolder() + u"no-such-folder/"_qs);
    QTest::mouseClick(form.btnOpenFolder, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(u"https"_qs);
    QDesktopServices::unsetUrlHandler(u"file"_qs);
    QCOMPARE(recorder.opened.size(), 4);
    QCOMPARE(recorder.opened.at(0).host(), u"www.orvenna.com"_qs);
    QCOMPARE(recorder.opened.at(1).host(), u"www.facebook.com"_qs);
    QCOMPARE(recorder.opened.at(2), recorder.opened.at(1));
    QCOMPARE(recorder.opened.at(3), QUrl::fromLocalFile(QDir::homePath() + u"/Documents/Quaverly/"_qs));
}

void TestMainWindow::dialogsAreShownModallyOverTheMainWindow()
{
    AppWindows& all = windows();
    TForm1& form = *all.Form1();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.btnEncoderOptions, Qt::LeftButton);
    QDialog* options = all.FrmEncoderOptions();
    QVERIFY(options->isVisible());
    QCOMPARE(options->windowModality(), Qt::ApplicationModal);
    QVERIFY((options->frameGeometry().center() - form.frameGeometry().center()).manhattanLength() <= 6);
    options->close();
    QVERIFY(!options->isVisible());
    form.Settings1->trigger();
    QVERIFY(all.FrmSettings()->isVisible());
    all.FrmSettings()->close();
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
