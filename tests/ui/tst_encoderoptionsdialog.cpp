/*
 * Checks the encoder options dialog against a new TestEnvironment for every test. Each dialog
 * reads its bitrate, frequency and volume controls from the environment's settings store when it
 * is built, and writes a change back as soon as a control changes. init installs a message box
 * recorder that fills m_messages, and cleanup removes it before it drops the environment. stored()
 * tells an absent key apart from a stored 0, so tests can assert that a key was never written.
 * showDialog() is used only where keys or focus must reach the window, since those need an active
 * window.
 */
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/widgets/messagebox.h"
#include "window/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using MaybeInteger = std::optional<qint32>;

// QTest runs each private slot with init before it and cleanup after it, so every test starts from
// an empty settings store and an empty message list.
class TestEncoderOptionsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartShowsDefaultsAndStoresNothing();
    void restoresStoredValues_data();
    void restoresStoredValues();
    void storedTextIsReportedAndReadAsTheDefault_data();
    void storedTextIsReportedAndReadAsTheDefault();
    void choosingFromTheListsStoresAtOnce();
    void volumeIsStoredAsTypedAndCorrectedOnLeaving();
    void encoderSettingsFollowTheControls();
    void musicBoxesAreStoredAndNormalizeDisablesTheVolume();

private:
    // Returns nullopt when the key is absent, so comparing with MaybeInteger() asserts that
    // nothing was written, which a plain readInt result could not tell apart from a stored 0.
    MaybeInteger stored(const QString& name) const;
    std::unique_ptr<EncoderOptionsDialog> showDialog();

    // Recreated in init; every dialog in a test reads and writes the settings held by this
    // environment.
    std::unique_ptr<TestEnvironment> m_env;
    // Filled by the recorder set in init; tests compare its size with 0 to assert that no message
    // box was shown.
    QList<ShownMessage> m_messages;
};

void TestEncoderOptionsDialog::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_messages.clear();
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
}

void TestEncoderOptionsDialog::cleanup()
{
    // The recorder is removed before the environment is reset, so nothing shown while the
    // environment is torn down reaches m_messages.
    setMessageBoxRecorder({});
    m_env.reset();
}

MaybeInteger TestEncoderOptionsDialog::stored(const QString& name) const
{
    if (!m_env->settings().contains(name))
        return std::nullopt;
    return m_env->settings().readInt(name);
}

std::unique_ptr<EncoderOptionsDialog> TestEncoderOptionsDialog::showDialog()
{
    // The null parent leaves the unique_ptr as the only owner, so the dialog is destroyed when the
    // test drops the pointer.
    auto dialog = std::make_unique<EncoderOptionsDialog>(m_env->services(), nullptr);
    dialog->show();
    dialog->activateWindow();
    // Key clicks and focus changes only reach an active window; a null result lets the caller fail
    // at once with QVERIFY instead of sending keys nowhere.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}

void TestEncoderOptionsDialog::firstStartShowsDefaultsAndStoresNothing()
{
    // Built but never shown: reading the controls' values needs no window on screen.
    EncoderOptionsDialog dialog(m_env->services(), nullptr);
    QCOMPARE(
        control<QComboBox>(&dialog, u"cbBitrate"_s)->currentText(), QStringLiteral("128 Kbit/s (Standard Quality)"));
    QCOMPARE(control<QComboBox>(&dialog, u"cbFrequency"_s)->currentText(), QStringLiteral("48 kHz (High Quality)"));
    QCOMPARE(control<QSpinBox>(&dialog, u"spDecibels"_s)->text(), QStringLiteral("3"));
    // All three keys stay absent, so showing the defaults writes nothing back.
    QCOMPARE(stored(QStringLiteral("cbBitrate")), MaybeInteger());
    QCOMPARE(stored(QStringLiteral("cbFrequency")), MaybeInteger());
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger());
    QCOMPARE(m_messages.size(), 0);
}

void TestEncoderOptionsDialog::restoresStoredValues_data()
{
    QTest::addColumn<MaybeInteger>("bitrate");
    QTest::addColumn<MaybeInteger>("frequency");
    QTest::addColumn<MaybeInteger>("decibels");
    QTest::addColumn<int>("bitrateIndex");
    QTest::addColumn<int>("frequencyIndex");
    QTest::addColumn<QString>("volumeText");
    QTest::addColumn<MaybeInteger>("decibelsStored");

    // Stored 8 and 0 select those list indexes, and 12 shows as "12" and stays stored unchanged.
    QTest::newRow("all three") << MaybeInteger(8) << MaybeInteger(0) << MaybeInteger(12) << 8 << 0
                               << QStringLiteral("12") << MaybeInteger(12);
    // 300 lies above the spin box's range, so the text becomes "250" and the corrected value is
    // written back. The lists have no stored key and fall to their default indexes 4 and 2.
    QTest::newRow("volume above the range is corrected and stored")
        << MaybeInteger() << MaybeInteger() << MaybeInteger(300) << 4 << 2 << QStringLiteral("250")
        << MaybeInteger(250);
    // -5 is raised to the lowest value, 0, and 0 replaces the stored -5.
    QTest::newRow("volume below the range")
        << MaybeInteger() << MaybeInteger() << MaybeInteger(-5) << 4 << 2 << QStringLiteral("0") << MaybeInteger(0);
    QTest::newRow("volume 0") << MaybeInteger() << MaybeInteger() << MaybeInteger(0) << 4 << 2 << QStringLiteral("0")
                              << MaybeInteger(0);
    // An index outside a list is applied as it is: the list then has no selection.
    QTest::newRow("indexes outside the lists")
        << MaybeInteger(20) << MaybeInteger(-1) << MaybeInteger() << -1 << -1 << QStringLiteral("3") << MaybeInteger();
}

void TestEncoderOptionsDialog::restoresStoredValues()
{
    QFETCH(MaybeInteger, bitrate);
    QFETCH(MaybeInteger, frequency);
    QFETCH(MaybeInteger, decibels);
    QFETCH(int, bitrateIndex);
    QFETCH(int, frequencyIndex);
    QFETCH(QString, volumeText);
    QFETCH(MaybeInteger, decibelsStored);
    SettingsStore& settings = m_env->settings();
    if (bitrate)
        settings.write(QStringLiteral("cbBitrate"), *bitrate);
    if (frequency)
        settings.write(QStringLiteral("cbFrequency"), *frequency);
    if (decibels)
        settings.write(QStringLiteral("spDecibels"), *decibels);

    EncoderOptionsDialog dialog(m_env->services(), nullptr);
    QCOMPARE(control<QComboBox>(&dialog, u"cbBitrate"_s)->currentIndex(), bitrateIndex);
    QCOMPARE(control<QComboBox>(&dialog, u"cbFrequency"_s)->currentIndex(), frequencyIndex);
    QCOMPARE(control<QSpinBox>(&dialog, u"spDecibels"_s)->text(), volumeText);
    // Restoring a list stores nothing.
    QCOMPARE(stored(QStringLiteral("cbBitrate")), bitrate);
    QCOMPARE(stored(QStringLiteral("cbFrequency")), frequency);
    QCOMPARE(stored(QStringLiteral("spDecibels")), decibelsStored);
    QCOMPARE(m_messages.size(), 0);
}

void TestEncoderOptionsDialog::storedTextIsReportedAndReadAsTheDefault_data()
{
    QTest::addColumn<QString>("textValue");
    QTest::addColumn<int>("bitrateIndex");
    QTest::addColumn<int>("frequencyIndex");
    QTest::addColumn<QString>("volumeText");
    // In each row the key named first holds "loud". That control shows its default (bitrate 4,
    // frequency 2, volume "3"), and the other two show the stored 7, 1 and 40.
    QTest::newRow("bitrate") << QStringLiteral("cbBitrate") << 4 << 1 << QStringLiteral("40");
    QTest::newRow("frequency") << QStringLiteral("cbFrequency") << 7 << 2 << QStringLiteral("40");
    QTest::newRow("volume") << QStringLiteral("spDecibels") << 7 << 1 << QStringLiteral("3");
}

void TestEncoderOptionsDialog::storedTextIsReportedAndReadAsTheDefault()
{
    QFETCH(QString, textValue);
    QFETCH(int, bitrateIndex);
    QFETCH(int, frequencyIndex);
    QFETCH(QString, volumeText);
    SettingsStore& settings = m_env->settings();
    settings.write(QStringLiteral("cbBitrate"), 7);
    settings.write(QStringLiteral("cbFrequency"), 1);
    settings.write(QStringLiteral("spDecibels"), 40);
    // Replaces one of the three integers written above with a text that cannot be read as an
    // integer.
    settings.write(textValue, QStringLiteral("loud"));

    EncoderOptionsDialog dialog(m_env->services(), nullptr);
    // Reported once; that value reads as its default, the others are restored.
    QVERIFY(m_messages.isEmpty());
    // The bad value goes to the environment's settingsProblems list, not to a message box, and the
    // single entry has to name the key.
    QCOMPARE(m_env->settingsProblems.size(), 1);
    QVERIFY2(m_env->settingsProblems.at(0).contains(textValue), qPrintable(m_env->settingsProblems.at(0)));
    QCOMPARE(control<QComboBox>(&dialog, u"cbBitrate"_s)->currentIndex(), bitrateIndex);
    QCOMPARE(control<QComboBox>(&dialog, u"cbFrequency"_s)->currentIndex(), frequencyIndex);
    QCOMPARE(control<QSpinBox>(&dialog, u"spDecibels"_s)->text(), volumeText);
    // The text is left in the store as it was; reading it as the default does not write the
    // default over it.
    QCOMPARE(settings.readText(textValue), QStringLiteral("loud"));

    // The dialog works on: a change is stored.
    control<QComboBox>(&dialog, u"cbBitrate"_s)->setCurrentIndex(0);
    QCOMPARE(stored(QStringLiteral("cbBitrate")), MaybeInteger(0));
}

void TestEncoderOptionsDialog::choosingFromTheListsStoresAtOnce()
{
    auto dialog = showDialog();
    QVERIFY(dialog);
    control<QComboBox>(dialog.get(), u"cbBitrate"_s)->setFocus();
    // One Down arrow from the default index 4 selects 5, and the index is stored with no further
    // step.
    QTest::keyClick(control<QComboBox>(dialog.get(), u"cbBitrate"_s), Qt::Key_Down);
    QCOMPARE(control<QComboBox>(dialog.get(), u"cbBitrate"_s)->currentIndex(), 5);
    QCOMPARE(stored(QStringLiteral("cbBitrate")), MaybeInteger(5));
    control<QComboBox>(dialog.get(), u"cbFrequency"_s)->setFocus();
    // One Up arrow from the default frequency index 2 gives 1.
    QTest::keyClick(control<QComboBox>(dialog.get(), u"cbFrequency"_s), Qt::Key_Up);
    QCOMPARE(stored(QStringLiteral("cbFrequency")), MaybeInteger(1));
    // Changing the lists writes no volume key.
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger());
}

void TestEncoderOptionsDialog::volumeIsStoredAsTypedAndCorrectedOnLeaving()
{
    auto dialog = showDialog();
    QVERIFY(dialog);
    QSpinBox* volume = control<QSpinBox>(dialog.get(), u"spDecibels"_s);
    volume->setFocus();
    // Focus is delivered through the event loop, so the test waits for it before typing.
    QTRY_VERIFY_WITH_TIMEOUT(volume->hasFocus(), eventWaitMs);

    volume->selectAll();
    QTest::keyClick(volume, Qt::Key_Backspace);
    QCOMPARE(volume->text(), QString());
    // The emptied field stores 0 at once, while its text stays empty until the field is left.
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(0));

    QTest::keyClicks(volume, QStringLiteral("999"));
    QCOMPARE(volume->text(), QStringLiteral("999"));
    // Typed values are stored as typed, even past the range, and the encoder settings already
    // report 999.
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(999));
    QCOMPARE(m_env->userSettings().encoderSettings().volumeDecibels, 999);

    // Letters are refused.
    QTest::keyClicks(volume, QStringLiteral("x"));
    QCOMPARE(volume->text(), QStringLiteral("999"));

    control<QComboBox>(dialog.get(), u"cbBitrate"_s)->setFocus();
    // Moving focus to the bitrate list makes the field lose focus, which clamps the text to 250
    // and stores 250.
    QTRY_VERIFY_WITH_TIMEOUT(!volume->hasFocus(), eventWaitMs);
    QCOMPARE(volume->text(), QStringLiteral("250"));
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(250));

    // The arrows stay within the range; beyond it, a step inwards starts from the nearest bound.
    volume->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(volume->hasFocus(), eventWaitMs);
    // At the upper bound Up changes nothing; Down then gives 249 and stores it.
    QTest::keyClick(volume, Qt::Key_Up);
    QCOMPARE(volume->text(), QStringLiteral("250"));
    QTest::keyClick(volume, Qt::Key_Down);
    QCOMPARE(volume->text(), QStringLiteral("249"));
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(249));
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("400"));
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(400));
    // 400 was typed and stored, but one Down step starts from the bound 250, not from 400, and
    // gives 249.
    QTest::keyClick(volume, Qt::Key_Down);
    QCOMPARE(volume->text(), QStringLiteral("249"));
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(249));

    // An empty field left behind becomes the lowest value.
    volume->selectAll();
    QTest::keyClick(volume, Qt::Key_Delete);
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(0));
    // Return corrects the empty field to "0" without the field losing focus.
    QTest::keyClick(volume, Qt::Key_Return);
    QCOMPARE(volume->text(), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(0));
}

void TestEncoderOptionsDialog::encoderSettingsFollowTheControls()
{
    EncoderOptionsDialog dialog(m_env->services(), nullptr);
    control<QComboBox>(&dialog, u"cbBitrate"_s)->setCurrentIndex(8);
    control<QComboBox>(&dialog, u"cbFrequency"_s)->setCurrentIndex(0);
    control<QSpinBox>(&dialog, u"spDecibels"_s)->setValue(17);
    // The format index is set on userSettings directly, not through this dialog; encoderSettings()
    // reports it together with the dialog's three values.
    m_env->userSettings().setFormatIndex(7);
    const EncoderSettings settings = m_env->userSettings().encoderSettings();
    QCOMPARE(settings.formatIndex, 7);
    QCOMPARE(settings.bitrateIndex, 8);
    QCOMPARE(settings.frequencyIndex, 0);
    QCOMPARE(settings.volumeDecibels, 17);
    QCOMPARE(stored(QStringLiteral("spDecibels")), MaybeInteger(17));
}

// "Normalize loudness" starts off and "Embed cover art" on; each click is stored at once, and
// while the loudness is normalised the volume increase, which it replaces, cannot be edited,
// also when the dialog is opened again.
void TestEncoderOptionsDialog::musicBoxesAreStoredAndNormalizeDisablesTheVolume()
{
    // On the box itself: a check box spans the dialog's width but takes clicks only on its box
    // and text.
    const auto clickBox = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
    {
        // The inner block destroys the first dialog before the settings are read and a second
        // dialog is opened.
        auto dialog = showDialog();
        QVERIFY(dialog);
        auto* normalize = control<QCheckBox>(dialog.get(), u"cbxNormalize"_s);
        auto* embedCover = control<QCheckBox>(dialog.get(), u"cbxEmbedCover"_s);
        QVERIFY(!normalize->isChecked());
        QVERIFY(embedCover->isChecked());
        QVERIFY(control<QSpinBox>(dialog.get(), u"spDecibels"_s)->isEnabled());
        // Before any click neither key exists, so the states shown are defaults.
        QVERIFY(!m_env->settings().contains(u"cbxNormalize"_s));
        QVERIFY(!m_env->settings().contains(u"cbxEmbedCover"_s));

        clickBox(normalize);
        QCOMPARE(m_env->settings().readBool(u"cbxNormalize"_s), true);
        // Checking normalize disables the volume spin box at once.
        QVERIFY(!control<QSpinBox>(dialog.get(), u"spDecibels"_s)->isEnabled());
        clickBox(embedCover);
        QCOMPARE(m_env->settings().readBool(u"cbxEmbedCover"_s), false);
    }
    // The stored booleans are already visible through encoderSettings() after the first dialog is
    // gone.
    const EncoderSettings settings = m_env->userSettings().encoderSettings();
    QVERIFY(settings.normalizeLoudness);
    QVERIFY(!settings.embedCover);

    // A new dialog reads both booleans back and, with normalize on, disables the volume again.
    auto again = showDialog();
    QVERIFY(again);
    QVERIFY(control<QCheckBox>(again.get(), u"cbxNormalize"_s)->isChecked());
    QVERIFY(!control<QCheckBox>(again.get(), u"cbxEmbedCover"_s)->isChecked());
    QVERIFY(!control<QSpinBox>(again.get(), u"spDecibels"_s)->isEnabled());
    clickBox(control<QCheckBox>(again.get(), u"cbxNormalize"_s));
    // Unchecking normalize enables the volume again and stores false.
    QVERIFY(control<QSpinBox>(again.get(), u"spDecibels"_s)->isEnabled());
    QCOMPARE(m_env->settings().readBool(u"cbxNormalize"_s), false);
}

// QTEST_MAIN creates the application object that widgets need and runs the private slots.
QTEST_MAIN(TestEncoderOptionsDialog)
#include "tst_encoderoptionsdialog.moc"
