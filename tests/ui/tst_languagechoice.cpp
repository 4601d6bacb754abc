/*
 * Checks that the windows take their texts from language packs: files named after the pack in a
 * Langs folder under the program folder, with the chosen pack's name kept in the cbLang setting. A
 * table pairs each text key with its built-in text and a reader that fetches what the live control
 * shows. Each test writes packs into a fresh TestEnvironment, builds AppWindows on it and compares
 * every reader with the built-in text, a text carrying the pack's name or a single changed text.
 * The tests also cover which pack is chosen from the stored name, a new choice rewriting windows
 * that are already built, and texts that no key covers staying as they were.
 */
#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenoticedialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "window/controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Reader = std::function<QString(AppWindows&)>;

// One keyed text: its key in a pack, the text shown without a pack, and how to read it from the
// windows.
struct WindowText {
    QString key;
    QString builtIn;
    // Reads from the live controls. Dialogs are reached through AppWindows.
    Reader shown;
};

// Column headings are read from the model's header data, not from a header widget.
QString heading(AppWindows& w, int column)
{
    return control<QTreeView>(w.mainWindow(), u"Lv"_s)->model()->headerData(column, Qt::Horizontal).toString();
}

// Looks the tab up by its page's index, so the result does not depend on the order of the tabs.
QString tab(const SettingsDialog* dialog, QWidget* page)
{
    return control<QTabWidget>(dialog, u"PageControl1"_s)
        ->tabText(control<QTabWidget>(dialog, u"PageControl1"_s)->indexOf(page));
}

// Where each keyed text shows, read from the windows' own controls.
const QList<WindowText>& windowTexts()
{
    // Built once on first use. Its order also gives the data rows of
    // packSettingOneKeyChangesOnlyItsText. The btnSettings key is read from the settings dialog's
    // window title, not from the button.
    static const QList<WindowText> texts {
        { u"Form1.Label3.Caption"_s, u"Convert YouTube videos to MP3 files"_s,
            [](AppWindows& w) { return control<QLabel>(w.mainWindow(), u"Label3"_s)->text(); } },
        { u"Form1.btnAddFiles.Caption"_s, u"Paste URL"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnAddFiles"_s)->text(); } },
        { u"Form1.btnAddFiles.Hint"_s, u"Paste YouTube URL"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnAddFiles"_s)->toolTip(); } },
        { u"Form1.btnRemove.Caption"_s, u"Remove"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnRemove"_s)->text(); } },
        { u"Form1.btnRemove.Hint"_s, u"Remove selected items"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnRemove"_s)->toolTip(); } },
        { u"Form1.btnClearAll.Caption"_s, u"Clear List"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnClearAll"_s)->text(); } },
        { u"Form1.btnClearAll.Hint"_s, u"Clear the list"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnClearAll"_s)->toolTip(); } },
        { u"Form1.Label2.Caption"_s, u"Save MP3 files in this folder:"_s,
            [](AppWindows& w) { return control<QLabel>(w.mainWindow(), u"Label2"_s)->text(); } },
        { u"Form1.btnOpenFolder.Caption"_s, u"Open"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnOpenFolder"_s)->text(); } },
        { u"Form1.btnConvert.Caption"_s, u"Convert"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnConvert"_s)->text(); } },
        { u"Form1.btnStop.Caption"_s, u"Stop"_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnStop"_s)->text(); } },
        { u"Form1.Settings1.Caption"_s, u"Settings"_s,
            [](AppWindows& w) { return control<QAction>(w.mainWindow(), u"Settings1"_s)->text(); } },
        { u"Form1.Lv.Columns[0].Caption"_s, u"URL"_s, [](AppWindows& w) { return heading(w, 0); } },
        { u"Form1.Lv.Columns[1].Caption"_s, u"Title"_s, [](AppWindows& w) { return heading(w, 1); } },
        { u"Form1.Lv.Columns[2].Caption"_s, u"Status"_s, [](AppWindows& w) { return heading(w, 2); } },
        { u"Form1.Image2.Hint"_s, u"Follow us on Facebook"_s,
            [](AppWindows& w) { return control<QToolButton>(w.mainWindow(), u"Image2"_s)->toolTip(); } },
        { u"Form1.Label1.Hint"_s, u"Visit our website"_s,
            [](AppWindows& w) { return control<QLabel>(w.mainWindow(), u"Label1"_s)->toolTip(); } },
        { u"Form1.Menu1.Caption"_s, u"Menu"_s,
            [](AppWindows& w) { return control<QMenu>(w.mainWindow(), u"Menu1"_s)->title(); } },
        { u"Form1.Exit1.Caption"_s, u"Exit"_s,
            [](AppWindows& w) { return control<QAction>(w.mainWindow(), u"Exit1"_s)->text(); } },
        { u"Form1.Help1.Caption"_s, u"Help"_s,
            [](AppWindows& w) { return control<QMenu>(w.mainWindow(), u"Help1"_s)->title(); } },
        { u"Form1.FollowusonFacebook1.Caption"_s, u"Follow us on Facebook"_s,
            [](AppWindows& w) { return control<QAction>(w.mainWindow(), u"FollowusonFacebook1"_s)->text(); } },
        { u"Form1.Visitourwebsite1.Caption"_s, u"Visit our website"_s,
            [](AppWindows& w) { return control<QAction>(w.mainWindow(), u"Visitourwebsite1"_s)->text(); } },
        { u"Form1.Checkforupdates1.Caption"_s, u"Check for updates"_s,
            [](AppWindows& w) { return control<QAction>(w.mainWindow(), u"Checkforupdates1"_s)->text(); } },
        { u"Form1.btnEncoderOptions.Caption"_s, u"Encoder options..."_s,
            [](AppWindows& w) { return control<QPushButton>(w.mainWindow(), u"btnEncoderOptions"_s)->text(); } },
        { u"Form1.btnSettings.Caption"_s, u"Settings"_s,
            [](AppWindows& w) { return w.settingsDialog()->windowTitle(); } },
        { u"FrmSettings.tsGeneral.Caption"_s, u"General"_s,
            [](AppWindows& w) {
                // The tab pages are found by name in the dialog, then passed to tab() for their
                // labels.
                return tab(w.settingsDialog(), control<QWidget>(w.settingsDialog(), u"tsGeneral"_s));
            } },
        { u"FrmSettings.tsLanguage.Caption"_s, u"Language"_s,
            [](AppWindows& w) {
                return tab(w.settingsDialog(), control<QWidget>(w.settingsDialog(), u"tsLanguage"_s));
            } },
        { u"FrmSettings.CheckBox2.Caption"_s, u"Shutdown computer when done (requires admin privileges)"_s,
            [](AppWindows& w) { return control<QCheckBox>(w.settingsDialog(), u"CheckBox2"_s)->text(); } },
        { u"FrmSettings.CheckBox1.Caption"_s, u"Play a sound when done"_s,
            [](AppWindows& w) { return control<QCheckBox>(w.settingsDialog(), u"CheckBox1"_s)->text(); } },
        { u"FrmSettings.btnOK.Caption"_s, u"OK"_s,
            [](AppWindows& w) { return control<QPushButton>(w.settingsDialog(), u"btnOK"_s)->text(); } },
        { u"FrmSettings.cbxNotifyOnNewVersion.Caption"_s, u"Notify me when a new version is available"_s,
            [](AppWindows& w) {
                return control<QCheckBox>(w.settingsDialog(), u"cbxNotifyOnNewVersion"_s)->text();
            } },
        { u"FrmEncoderOptions.Caption"_s, u"Encoder Options"_s,
            [](AppWindows& w) { return w.encoderOptionsDialog()->windowTitle(); } },
        { u"FrmEncoderOptions.Label1.Caption"_s, u"Select bitrate:"_s,
            [](AppWindows& w) { return control<QLabel>(w.encoderOptionsDialog(), u"Label1"_s)->text(); } },
        { u"FrmEncoderOptions.Label2.Caption"_s, u"Select sampling frequency:"_s,
            [](AppWindows& w) { return control<QLabel>(w.encoderOptionsDialog(), u"Label2"_s)->text(); } },
        { u"FrmEncoderOptions.Label3.Caption"_s, u"Increase audio volume:"_s,
            [](AppWindows& w) { return control<QLabel>(w.encoderOptionsDialog(), u"Label3"_s)->text(); } },
        { u"FrmEncoderOptions.btnOK.Caption"_s, u"OK"_s,
            [](AppWindows& w) { return control<QPushButton>(w.encoderOptionsDialog(), u"btnOK"_s)->text(); } },
        { u"FrmUpdate2.Label3.Caption"_s, u"Would you like to visit the website to download it (recommended) ?"_s,
            [](AppWindows& w) { return control<QLabel>(w.updateNoticeDialog(), u"Label3"_s)->text(); } },
        { u"FrmUpdate2.Label4.Caption"_s, u"Make sure to close the application before install the new version."_s,
            [](AppWindows& w) { return control<QLabel>(w.updateNoticeDialog(), u"Label4"_s)->text(); } },
        { u"FrmUpdate2.btnYes.Caption"_s, u"Yes"_s,
            [](AppWindows& w) { return control<QPushButton>(w.updateNoticeDialog(), u"btnYes"_s)->text(); } },
        { u"FrmUpdate2.btnNo.Caption"_s, u"No"_s,
            [](AppWindows& w) { return control<QPushButton>(w.updateNoticeDialog(), u"btnNo"_s)->text(); } },
    };
    // The same list is returned on every call.
    return texts;
}

// A pack's text as the windows show it: tabs carry two blanks on each side.
QString asShown(const QString& key, const QString& text)
{
    // Only settings tab keys are padded. For example, "FrmSettings.tsGeneral.Caption" with
    // "General" gives "  General  ".
    return key.startsWith(u"FrmSettings.ts"_s) ? u"  "_s + text + u"  "_s : text;
}

// Texts not covered by any key, which a language leaves alone.
QStringList unkeyedTexts(AppWindows& w)
{
    // Read before and after a change of pack. Equal lists show that the change left these texts
    // alone.
    return { w.mainWindow()->windowTitle(), control<QLabel>(w.mainWindow(), u"Label4"_s)->text(),
        control<QPushButton>(w.mainWindow(), u"Button3"_s)->text(),
        control<QLabel>(w.encoderOptionsDialog(), u"Label9"_s)->text(), w.updateNoticeDialog()->windowTitle(),
        control<QLabel>(w.updateNoticeDialog(), u"Label1"_s)->text(),
        control<QLabel>(w.updateNoticeDialog(), u"Label2"_s)->text() };
}

} // namespace

class TestLanguageChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void noPacksGivesBuiltInTexts();
    void choosesStoredPack_data();
    void choosesStoredPack();
    void newChoiceRewritesEveryWindow();
    void dialogBuiltAfterAChoiceShowsIt();
    void packSettingOneKeyChangesOnlyItsText_data();
    void packSettingOneKeyChangesOnlyItsText();

private:
    static void writePack(
        const TestEnvironment& env, const QString& name, const QList<std::pair<QString, QString>>& texts);
    static void writeFullPack(const TestEnvironment& env, const QString& name);
    static void writeAlphaAndBetaChoosingAlpha(TestEnvironment& env);
};

// Any warning matching this text fails the test that is running.
void TestLanguageChoice::init()
{
    // A key without a control is a fault, however quietly it is reported.
    QTest::failOnWarning(QRegularExpression(u"window text key"_s));
}

void TestLanguageChoice::writePack(
    const TestEnvironment& env, const QString& name, const QList<std::pair<QString, QString>>& texts)
{
    // The folder name is added without a separator, so programFolder() must end with one.
    const QString folder = env.programFolder() + u"Langs/"_s;
    QVERIFY(QDir().mkpath(folder));
    QFile pack(folder + name + u".ini"_s);
    QVERIFY(pack.open(QIODevice::WriteOnly));
    // Each pair is written as a key=text line under a [Language] section. The UTF-8 encoding keeps
    // characters such as Ü. Keys and texts are written without escaping.
    QByteArray bytes = "[Language]\n";
    for (const auto& [key, text] : texts)
        bytes += (key + u'=' + text + u'\n').toUtf8();
    // The QFile closes when it goes out of scope at the end of the function.
    pack.write(bytes);
}

// Every window key and one message, each with the pack's name in front of the key.
void TestLanguageChoice::writeFullPack(const TestEnvironment& env, const QString& name)
{
    // For "Alpha", the key Form1.btnConvert.Caption gets "Alpha Form1.btnConvert.Caption" and
    // sMex9 gets "Alpha sMex9". Each shown text thus tells both its pack and its key.
    QList<std::pair<QString, QString>> texts { { u"sMex9"_s, name + u" sMex9"_s } };
    for (const WindowText& text : windowTexts())
        texts.append({ text.key, name + u' ' + text.key });
    writePack(env, name, texts);
}

// Two full packs, the first of them chosen.
void TestLanguageChoice::writeAlphaAndBetaChoosingAlpha(TestEnvironment& env)
{
    writeFullPack(env, u"Alpha"_s);
    writeFullPack(env, u"Beta"_s);
    // The pack is chosen by its name under cbLang, before the windows are built.
    env.settings().write(u"cbLang"_s, u"Alpha"_s);
}

void TestLanguageChoice::noPacksGivesBuiltInTexts()
{
    TestEnvironment env;
    // No pack files exist in this environment.
    AppWindows windows(env.services());
    const SettingsDialog& dialog = *windows.settingsDialog();
    QCOMPARE(control<QComboBox>(&dialog, u"cbLang"_s)->count(), 0);
    QCOMPARE(control<QComboBox>(&dialog, u"cbLang"_s)->currentText(), QString());
    // The setting is present even though no pack exists, and it holds an empty name.
    QVERIFY(env.settings().contains(u"cbLang"_s));
    QCOMPARE(env.settings().readText(u"cbLang"_s), QString());
    for (const WindowText& text : windowTexts())
        QCOMPARE(text.shown(windows), asShown(text.key, text.builtIn));
    // Spelled out: the design texts differ, the keyed defaults win.
    QCOMPARE(control<QPushButton>(windows.mainWindow(), u"btnClearAll"_s)->text(), u"Clear List"_s);
    QCOMPARE(control<QLabel>(windows.mainWindow(), u"Label2"_s)->text(), u"Save MP3 files in this folder:"_s);
    QCOMPARE(control<QTabWidget>(&dialog, u"PageControl1"_s)->tabText(0), u"  General  "_s);
    QCOMPARE(control<QTabWidget>(&dialog, u"PageControl1"_s)->tabText(1), u"  Language  "_s);
    // With no pack loaded, the lookup returns the default that was passed in.
    QCOMPARE(env.texts().text(u"sMex9"_s, u"Completed!"_s), u"Completed!"_s);
}

// Packs are listed sorted. A stored name that differs in letter case, or names no pack, leaves no
// pack chosen. Nothing stored, or an empty name, falls back to English when that pack exists.
void TestLanguageChoice::choosesStoredPack_data()
{
    QTest::addColumn<QStringList>("packs");
    QTest::addColumn<QString>("stored"); // null: nothing stored
    QTest::addColumn<QString>("chosen");
    QTest::newRow("English when nothing stored")
        << QStringList { u"English"_s, u"Deutsch"_s } << QString() << u"English"_s;
    QTest::newRow("stored pack") << QStringList { u"English"_s, u"Deutsch"_s } << u"Deutsch"_s << u"Deutsch"_s;
    QTest::newRow("letter case differs") << QStringList { u"English"_s, u"Deutsch"_s } << u"deutsch"_s << QString();
    QTest::newRow("stored pack gone") << QStringList { u"English"_s } << u"Klingon"_s << QString();
    QTest::newRow("stored empty") << QStringList { u"English"_s } << u""_s << u"English"_s;
    QTest::newRow("no English pack") << QStringList { u"Deutsch"_s } << QString() << QString();
}

void TestLanguageChoice::choosesStoredPack()
{
    QFETCH(QStringList, packs);
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    TestEnvironment env;
    for (const QString& pack : packs)
        writePack(env, pack, { { u"Form1.btnConvert.Caption"_s, pack + u" convert"_s } });
    // isNull separates "nothing stored" from an empty name that was stored.
    if (!stored.isNull())
        env.settings().write(u"cbLang"_s, stored);

    AppWindows windows(env.services());
    const SettingsDialog& dialog = *windows.settingsDialog();
    QStringList listed;
    for (int i = 0; i < control<QComboBox>(&dialog, u"cbLang"_s)->count(); ++i)
        listed.append(control<QComboBox>(&dialog, u"cbLang"_s)->itemText(i));
    // The combo box lists packs sorted, so the written list is sorted before the comparison.
    packs.sort();
    QCOMPARE(listed, packs);
    QCOMPARE(control<QComboBox>(&dialog, u"cbLang"_s)->currentText(), chosen);
    // For an empty choice indexOf gives -1, the combo box's index when nothing is chosen.
    QCOMPARE(control<QComboBox>(&dialog, u"cbLang"_s)->currentIndex(), static_cast<int>(packs.indexOf(chosen)));
    QCOMPARE(env.settings().readText(u"cbLang"_s), chosen);
    // The file name is expected even when no pack is chosen, in which case it ends in
    // "Langs/.ini".
    QCOMPARE(env.texts().languageFile(), env.programFolder() + u"Langs/"_s + chosen + u".ini"_s);
    // Each pack sets only the Convert caption, so that text shows which pack, if any, was loaded.
    QCOMPARE(control<QPushButton>(windows.mainWindow(), u"btnConvert"_s)->text(),
        chosen.isEmpty() ? u"Convert"_s : chosen + u" convert"_s);
}

void TestLanguageChoice::newChoiceRewritesEveryWindow()
{
    TestEnvironment env;
    writeAlphaAndBetaChoosingAlpha(env);
    AppWindows windows(env.services());
    SettingsDialog& dialog = *windows.settingsDialog();
    for (const WindowText& text : windowTexts())
        QCOMPARE(text.shown(windows), asShown(text.key, u"Alpha "_s + text.key));

    // Puts in a status text looked up while Alpha is loaded, and sets an unkeyed label by hand,
    // before the snapshot.
    JobListModel& jobs = windows.jobs();
    jobs.appendJob(u"http://www.youtube.com/watch?v=abc"_s, u"A title"_s);
    jobs.setStage(0, RowStage::completed());
    control<QLabel>(windows.updateNoticeDialog(), u"Label2"_s)->setText(u"Alpha version line"_s);
    const QStringList untouched = unkeyedTexts(windows);

    // The user picks the next pack while the dialog is open and the other dialogs are hidden.
    windows.mainWindow()->show();
    dialog.show();
    control<QTabWidget>(&dialog, u"PageControl1"_s)->setCurrentWidget(control<QWidget>(&dialog, u"tsLanguage"_s));
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QComboBox>(&dialog, u"cbLang"_s)->setFocus();
    // Packs are listed sorted, so Down moves the choice from Alpha to Beta.
    QTest::keyClick(control<QComboBox>(&dialog, u"cbLang"_s), Qt::Key_Down);

    QCOMPARE(control<QComboBox>(&dialog, u"cbLang"_s)->currentText(), u"Beta"_s);
    // Choosing in the combo box stores the new name at once.
    QCOMPARE(env.settings().readText(u"cbLang"_s), u"Beta"_s);
    for (const WindowText& text : windowTexts())
        QCOMPARE(text.shown(windows), asShown(text.key, u"Beta "_s + text.key));
    QCOMPARE(env.texts().text(u"sMex9"_s, u"Completed!"_s), u"Beta sMex9"_s);
    // Texts placed earlier keep the language they were looked up in.
    QCOMPARE(jobs.job(0).statusText, u"Alpha sMex9"_s);
    QCOMPARE(jobs.data(jobs.index(0, JobListModel::StatusColumn), Qt::DisplayRole).toString(), u"Alpha sMex9"_s);
    QCOMPARE(unkeyedTexts(windows), untouched);
}

void TestLanguageChoice::dialogBuiltAfterAChoiceShowsIt()
{
    TestEnvironment env;
    writeAlphaAndBetaChoosingAlpha(env);
    AppWindows windows(env.services());
    // The choice is made through the dialog's method rather than the combo box.
    windows.settingsDialog()->chooseLanguage(u"Beta"_s);
    // The notice and the encoder options did not exist when the pack changed.
    for (const WindowText& text : windowTexts())
        QCOMPARE(text.shown(windows), asShown(text.key, u"Beta "_s + text.key));
}

void TestLanguageChoice::packSettingOneKeyChangesOnlyItsText_data()
{
    QTest::addColumn<int>("changed");
    // One data row per key, named by its key. The key's position picks the text to change.
    for (int i = 0; i < windowTexts().size(); ++i)
        QTest::newRow(qPrintable(windowTexts().at(i).key)) << i;
}

void TestLanguageChoice::packSettingOneKeyChangesOnlyItsText()
{
    QFETCH(int, changed);
    const WindowText& target = windowTexts().at(changed);
    TestEnvironment env;
    // With nothing stored, the only pack, English, is chosen. Each of the other keys falls back to
    // its built-in text.
    writePack(env, u"English"_s, { { target.key, u"Übersetzt"_s } });
    AppWindows windows(env.services());
    for (const WindowText& text : windowTexts()) {
        const QString expected = text.key == target.key ? u"Übersetzt"_s : text.builtIn;
        QCOMPARE(text.shown(windows), asShown(text.key, expected));
    }
    // The window title has no key, so the pack leaves it unchanged.
    QCOMPARE(windows.mainWindow()->windowTitle(), u"Quaverly v1.6"_s);
}

QTEST_MAIN(TestLanguageChoice)
#include "tst_languagechoice.moc"
