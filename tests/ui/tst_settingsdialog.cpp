/*
 * Tests the settings dialog against its settings store: a first start stores none of the check
 * boxes, stored states come back without being written again, a click stores the new state at
 * once, a value of the wrong type is reported once and read as the default, the
 * conversions-at-once field keeps stored numbers within its range, and closing leaves the settings
 * file as it was. Each test builds its own TestEnvironment. init and cleanup install and remove a
 * recorder, so message boxes land in m_messages instead of being shown. restoresStoredStates swaps
 * in RecordingSettings to see the exact order of writes.
 */
#include "app/startupsettings.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/language/languageapplier.h"
#include "ui/widgets/messagebox.h"
#include "window/controls.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Settings kept in memory that remember the order of the writes.
class RecordingSettings final : public SettingsBackend {
public:
    std::optional<StoredValue> read(const QString& name) override
    {
        // A name never written gives std::nullopt, so a missing key can be told apart from a
        // stored zero.
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<StoredValue>(found->second);
    }
    void write(const QString& name, const StoredValue& value) override
    {
        // values keeps only the last value for a name, while writes below keeps every call in
        // order, so two writes of one name show up twice there.
        values[name] = value;
        writes.append({ name, value });
    }
    std::map<QString, StoredValue> values;
    // Compared whole against an expected list, so an extra, missing or reordered write fails the
    // comparison.
    QList<std::pair<QString, StoredValue>> writes;
};

QCheckBox* checkBox(const SettingsDialog& dialog, const QString& name)
{
    // Gives nullptr when the dialog has no check box with that object name, and callers use the
    // result unchecked.
    return dialog.findChild<QCheckBox*>(name);
}

// Clicks the box where its tick mark is: a box is wider than its text.
void clickBox(QCheckBox* box)
{
    // The point is 6 pixels from the left at half the height: for a box 24 pixels high the click
    // goes to (6, 12).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which closingOnlyCloses rejects through
    // its isEmpty check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartStoresNoCheckBox();
    void restoresStoredStates_data();
    void restoresStoredStates();
    void clickStoresAtOnce_data();
    void clickStoresAtOnce();
    void wrongTypeIsReportedAndReadAsTheDefault();
    void conversionsAtOnce_data();
    void conversionsAtOnce();
    void closingOnlyCloses_data();
    void closingOnlyCloses();

private:
    // Filled by the recorder set in init and emptied before each test, so an empty list means no
    // box was shown during that test.
    QList<ShownMessage> m_messages;
};

void TestSettingsDialog::init()
{
    m_messages.clear();
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
}

void TestSettingsDialog::cleanup()
{
    // An empty recorder leaves later code with nothing pointing at this test's m_messages.
    setMessageBoxRecorder({});
}

void TestSettingsDialog::firstStartStoresNoCheckBox()
{
    TestEnvironment env;
    // Runs before the dialog exists, as a program start does; the checks below show it stores
    // cbLang but none of the four boxes.
    settleSettingsAtStart(env.services());
    SettingsDialog dialog(env.services(), nullptr);
    applyLanguage({ &dialog }, env.texts());
    // The first-start defaults: sound and new-version notice on, shutdown and skip-converted off.
    QVERIFY(control<QCheckBox>(&dialog, u"CheckBox1"_s)->isChecked());
    QVERIFY(control<QCheckBox>(&dialog, u"cbxNotifyOnNewVersion"_s)->isChecked());
    QVERIFY(!control<QCheckBox>(&dialog, u"CheckBox2"_s)->isChecked());
    QCOMPARE(control<QCheckBox>(&dialog, u"CheckBox2"_s)->text(),
        u"Shutdown computer when done (requires admin privileges)"_s);
    QVERIFY(!control<QCheckBox>(&dialog, u"cbxSkipConverted"_s)->isChecked());
    QCOMPARE(control<QCheckBox>(&dialog, u"cbxSkipConverted"_s)->text(), u"Skip videos converted before"_s);
    for (const QString& name : { u"CheckBox1"_s, u"CheckBox2"_s, u"cbxNotifyOnNewVersion"_s, u"cbxSkipConverted"_s })
        QVERIFY2(!env.settings().contains(name), qPrintable(name));
    QVERIFY(env.settings().contains(u"cbLang"_s));
    QVERIFY(m_messages.isEmpty());
}

void TestSettingsDialog::restoresStoredStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("writtenAgain");
    QTest::newRow("sound off") << u"CheckBox1"_s << false << true;
    QTest::newRow("sound on") << u"CheckBox1"_s << true << false;
    QTest::newRow("shutdown on") << u"CheckBox2"_s << true << true;
    QTest::newRow("shutdown off") << u"CheckBox2"_s << false << false;
    QTest::newRow("notice off") << u"cbxNotifyOnNewVersion"_s << false << true;
    QTest::newRow("tools updates off") << u"cbxUpdateTools"_s << false << true;
    QTest::newRow("skip converted on") << u"cbxSkipConverted"_s << true << false;
}

void TestSettingsDialog::restoresStoredStates()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    QFETCH(bool, writtenAgain);
    TestEnvironment env;
    auto backend = std::make_unique<RecordingSettings>();
    RecordingSettings& recorded = *backend;
    // The state is stored as the int 1 or 0, and the expected writes below use the same int.
    recorded.values[name] = stored ? 1 : 0;
    SettingsStore settings(std::move(backend));
    UserSettings userSettings(settings);
    // Only the settings come from the recording backend; texts, paths, power, network and notifier
    // are the environment's own.
    AppServices services { settings, userSettings, env.texts(), env.services().paths, env.power(),
        env.services().network, env.notifier() };

    // The start stores what it always stored; the dialog made afterwards stores nothing.
    settleSettingsAtStart(services);
    QList<std::pair<QString, StoredValue>> expectedWrites { { u"cbLang"_s, QString() } };
    // The table lists which names and states the start writes back: CheckBox1 stored 0 is written
    // again, CheckBox1 stored 1 and cbxSkipConverted stored 1 are not.
    if (writtenAgain)
        expectedWrites.append({ name, stored ? 1 : 0 });
    QCOMPARE(recorded.writes, expectedWrites);
    const SettingsDialog dialog(services, nullptr);
    QCOMPARE(checkBox(dialog, name)->isChecked(), stored);
    // Same list as before the dialog, so building the dialog and restoring its boxes wrote
    // nothing.
    QCOMPARE(recorded.writes, expectedWrites);
}

void TestSettingsDialog::clickStoresAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sound") << u"CheckBox1"_s;
    QTest::newRow("shutdown") << u"CheckBox2"_s;
    QTest::newRow("notice") << u"cbxNotifyOnNewVersion"_s;
    QTest::newRow("skip converted") << u"cbxSkipConverted"_s;
}

void TestSettingsDialog::clickStoresAtOnce()
{
    QFETCH(QString, name);
    TestEnvironment env;
    SettingsDialog dialog(env.services(), nullptr);
    dialog.show();
    // The dialog must be shown and exposed before QTest's mouse click can reach a check box on it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* box = checkBox(dialog, name);
    const bool before = box->isChecked();
    clickBox(box);
    QCOMPARE(box->isChecked(), !before);
    // Stored by the click alone, with no OK button pressed.
    QVERIFY(env.settings().contains(name));
    QCOMPARE(env.settings().readBool(name), !before);
    // The second click proves the write follows each toggle, not just the first change from the
    // default.
    clickBox(box);
    QCOMPARE(env.settings().readBool(name), before);
}

void TestSettingsDialog::wrongTypeIsReportedAndReadAsTheDefault()
{
    TestEnvironment env;
    env.settings().write(u"CheckBox1"_s, false);
    // A text where a bool is expected; the two bools around it are valid.
    env.settings().write(u"CheckBox2"_s, u"yes"_s);
    env.settings().write(u"cbxNotifyOnNewVersion"_s, false);
    const SettingsDialog dialog(env.services(), nullptr);
    QVERIFY(m_messages.isEmpty());
    // Exactly one problem, for CheckBox2 only; the valid false values beside it raise none.
    QCOMPARE(env.settingsProblems.size(), 1);
    QVERIFY2(env.settingsProblems.constFirst().contains(u"CheckBox2"_s), qPrintable(env.settingsProblems.constFirst()));
    // The box shows what a run does: a power-off stored as text is no power-off.
    QVERIFY(!control<QCheckBox>(&dialog, u"CheckBox2"_s)->isChecked());
    // The user setting reads the default too, so a run does not power off.
    QVERIFY(!env.userSettings().powerOffWhenDone());
    // The values around it are restored all the same.
    QVERIFY(!control<QCheckBox>(&dialog, u"CheckBox1"_s)->isChecked());
    QVERIFY(!control<QCheckBox>(&dialog, u"cbxNotifyOnNewVersion"_s)->isChecked());
    // Still one, so reading powerOffWhenDone again did not report the same bad value a second
    // time.
    QCOMPARE(env.settingsProblems.size(), 1);
}

void TestSettingsDialog::conversionsAtOnce_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    // The rows show the field's range: 42 is shown as 8 and 0 as 1.
    QTest::newRow("nothing stored: two, for two cores") << QVariant() << 2;
    QTest::newRow("one at a time") << QVariant(1) << 1;
    QTest::newRow("above the range") << QVariant(42) << 8;
    QTest::newRow("below the range") << QVariant(0) << 1;
}

void TestSettingsDialog::conversionsAtOnce()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    TestEnvironment env;
    // An invalid QVariant stands for a key that was never written.
    if (stored.isValid())
        env.settings().write(u"spConvertAtOnce"_s, stored.toInt());
    SettingsDialog dialog(env.services(), nullptr);
    auto* field = control<QSpinBox>(&dialog, u"spConvertAtOnce"_s);
    QCOMPARE(field->value(), shown);
    QCOMPARE(env.userSettings().conversionsAtOnce(), shown);
    // Restoring stores nothing; a change is stored at once.
    QCOMPARE(env.settings().contains(u"spConvertAtOnce"_s), stored.isValid());
    // Setting the value from code, with no user input, is enough to store it and update the user
    // setting.
    field->setValue(3);
    QCOMPARE(env.settings().readInt(u"spConvertAtOnce"_s), 3);
    QCOMPARE(env.userSettings().conversionsAtOnce(), 3);
}

void TestSettingsDialog::closingOnlyCloses_data()
{
    QTest::addColumn<bool>("withOkButton");
    QTest::newRow("OK button") << true;
    QTest::newRow("close button") << false;
}

void TestSettingsDialog::closingOnlyCloses()
{
    QFETCH(bool, withOkButton);
    TestEnvironment env;
    SettingsDialog dialog(env.services(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The click writes CheckBox2 to the settings file, so the file exists and has content before
    // closing.
    clickBox(control<QCheckBox>(&dialog, u"CheckBox2"_s));
    // Taken after the click, so any write caused by closing would change these bytes.
    const QByteArray storedBefore = fileBytes(env.settingsPath());
    QVERIFY(!storedBefore.isEmpty());

    if (withOkButton)
        QTest::mouseClick(control<QPushButton>(&dialog, u"btnOK"_s), Qt::LeftButton);
    else
        QVERIFY(dialog.close());
    // The OK click may hide the dialog through the event loop, so this waits rather than checking
    // at once.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), eventWaitMs);
    QCOMPARE(fileBytes(env.settingsPath()), storedBefore);
    // Closing only hides the dialog: the box keeps the state from the click.
    QVERIFY(control<QCheckBox>(&dialog, u"CheckBox2"_s)->isChecked());
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
