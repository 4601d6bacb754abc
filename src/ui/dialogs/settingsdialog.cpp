/*
 * Builds the two-page settings dialog, fills it from the user's settings, and then writes each
 * change the user makes straight back through m_services.userSettings. The constructor lays out
 * the widgets. restoreSettings then shows the stored values, and only after that does
 * connectChoices wire the handlers, so filling the widgets writes nothing back. The cookies list
 * has the most involved flow: chooseCookies either stores a browser choice directly or opens a
 * non-modal file picker, and every path ends in showCookieSource re-reading the stored source.
 * Choosing a language emits languageChanged, which refills the cookie entries with texts from the
 * new pack.
 */
#include "ui/dialogs/settingsdialog.h"

#include "core/language/controlnames.h"
#include "core/language/languagepacks.h"
#include "core/language/textlookup.h"
#include "core/settings/batchrunsettings.h"
#include "core/settings/cookiesource.h"
#include "core/settings/usersettings.h"
#include "ui/language/languagechoice.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace Names = SettingsDialogNames;

SettingsDialog::SettingsDialog(AppServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
{
    setObjectName(Names::window);
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(648, 387);
    useWhiteBackground(this);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(Names::pages);
    auto* generalPage = new QWidget(pages);
    generalPage->setObjectName(Names::generalPage);
    m_playSoundBox = new QCheckBox(QStringLiteral("Play a sound when done"), generalPage);
    m_playSoundBox->setObjectName(Names::playSoundBox);
    // These checked defaults only last until restoreSettings overwrites them from the stored
    // settings at the end of the constructor.
    m_playSoundBox->setChecked(true);
    m_notifyOnNewVersionBox = new QCheckBox(QStringLiteral("Notify me when a new version is available"), generalPage);
    m_notifyOnNewVersionBox->setObjectName(Names::notifyOnNewVersionBox);
    m_notifyOnNewVersionBox->setChecked(true);
    m_powerOffBox = new QCheckBox(QStringLiteral("Shutdown computer when done"), generalPage);
    m_powerOffBox->setObjectName(Names::powerOffBox);
    m_updateToolsBox = new QCheckBox(QStringLiteral("Keep the YouTube tools up to date"), generalPage);
    m_updateToolsBox->setObjectName(Names::updateToolsBox);
    m_updateToolsBox->setChecked(true);
    m_skipConvertedBox = new QCheckBox(QStringLiteral("Skip videos converted before"), generalPage);
    m_skipConvertedBox->setObjectName(Names::skipConvertedBox);
    auto* general = new QVBoxLayout(generalPage);
    general->setContentsMargins(16, 16, 16, 16);
    general->setSpacing(10);
    general->addWidget(m_playSoundBox);
    general->addWidget(m_notifyOnNewVersionBox);
    general->addWidget(m_powerOffBox);
    general->addWidget(m_updateToolsBox);
    general->addWidget(m_skipConvertedBox);
    auto* atOnceLabel = new QLabel(QStringLiteral("Convert up to"), generalPage);
    atOnceLabel->setObjectName(Names::conversionsAtOnceLabel);
    m_conversionsAtOnceField = new QSpinBox(generalPage);
    m_conversionsAtOnceField->setObjectName(Names::conversionsAtOnceField);
    // The field can never show 0. setValue in restoreSettings clamps a stored count outside
    // 1..maximumConversionsAtOnce into that range, and the clamped value is not stored back
    // because no handler is connected yet.
    m_conversionsAtOnceField->setRange(1, maximumConversionsAtOnce);
    atOnceLabel->setBuddy(m_conversionsAtOnceField);
    auto* atOnceUnit = new QLabel(QStringLiteral("videos at once"), generalPage);
    atOnceUnit->setObjectName(Names::conversionsAtOnceUnit);
    auto* atOnceRow = new QHBoxLayout;
    atOnceRow->addWidget(atOnceLabel);
    atOnceRow->addWidget(m_conversionsAtOnceField);
    atOnceRow->addWidget(atOnceUnit);
    atOnceRow->addStretch(1);
    general->addLayout(atOnceRow);
    auto* cookiesLabel = new QLabel(QStringLiteral("Use cookies from"), generalPage);
    cookiesLabel->setObjectName(Names::cookiesLabel);
    m_cookiesList = new QComboBox(generalPage);
    m_cookiesList->setObjectName(Names::cookiesList);
    m_cookiesList->setEditable(false);
    cookiesLabel->setBuddy(m_cookiesList);
    m_cookiesFileLabel = new QLabel(generalPage);
    m_cookiesFileLabel->setObjectName(Names::cookiesFileLabel);
    // Plain text shows a path literally even if it contains markup-like characters, and selectable
    // text lets the user copy it.
    m_cookiesFileLabel->setTextFormat(Qt::PlainText);
    m_cookiesFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* cookiesRow = new QHBoxLayout;
    cookiesRow->addWidget(cookiesLabel);
    cookiesRow->addWidget(m_cookiesList);
    cookiesRow->addWidget(m_cookiesFileLabel, 1);
    general->addLayout(cookiesRow);
    general->addStretch(1);

    auto* languagePage = new QWidget(pages);
    languagePage->setObjectName(Names::languagePage);
    m_languageList = new QComboBox(languagePage);
    m_languageList->setObjectName(Names::languageList);
    m_languageList->setEditable(false);
    m_languageList->setMinimumWidth(240);
    auto* language = new QVBoxLayout(languagePage);
    language->setContentsMargins(16, 16, 16, 16);
    language->addWidget(m_languageList, 0, Qt::AlignLeft);
    language->addStretch(1);

    pages->addTab(generalPage, QStringLiteral("  General  "));
    pages->addTab(languagePage, QStringLiteral("  Language  "));
    pages->setCurrentWidget(generalPage);

    auto* okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(Names::okButton);
    // Every change is already stored when it is made, so OK only closes the dialog; there is
    // nothing to apply or cancel.
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSeparatorLine(this));
    auto* pageMargins = new QVBoxLayout;
    pageMargins->setContentsMargins(10, 10, 10, 10);
    pageMargins->addWidget(pages);
    layout->addLayout(pageMargins, 1);
    layout->addWidget(makeButtonStrip(this, 56, QColor(239, 239, 239), { okButton }));

    // The boxes show the settings before their handlers are connected: showing them stores
    // nothing (what a start stores, app/ has stored before any window was built).
    guarded([this] { restoreSettings(); })();
    connectChoices();
}

void SettingsDialog::connectChoices()
{
    // Each handler writes one setting the moment its control changes. toggled also fires for
    // changes made in code, which is why these connections are made only after restoreSettings.
    connect(m_playSoundBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([&] { m_services.userSettings.setPlaySoundWhenDone(on); })(); });
    connect(m_powerOffBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([&] { m_services.userSettings.setPowerOffWhenDone(on); })(); });
    connect(m_notifyOnNewVersionBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([&] { m_services.userSettings.setNotifyOnNewVersion(on); })(); });
    // valueChanged fires for each arrow step and, with the default keyboard tracking, for each
    // typed digit, so typing 12 stores 1 and then 12 if the range allows it.
    connect(m_conversionsAtOnceField, &QSpinBox::valueChanged, this,
        [this](int count) { guarded([&] { m_services.userSettings.setConversionsAtOnce(count); })(); });
    connect(m_updateToolsBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([&] { m_services.userSettings.setKeepToolsUpToDate(on); })(); });
    connect(m_skipConvertedBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([&] { m_services.userSettings.setSkipConvertedBefore(on); })(); });
    // activated: only the user's choices.
    connect(m_cookiesList, &QComboBox::activated, this, [this](int index) { guarded([&] { chooseCookies(index); })(); });
    // After a language change the cookie entries are rebuilt so their texts come from the new
    // pack, and the stored choice is selected again.
    connect(this, &SettingsDialog::languageChanged, this, &SettingsDialog::fillCookieChoices);
    // The item's own text is the pack name, exactly as listLanguagePacks supplied it when the list
    // was filled.
    connect(m_languageList, &QComboBox::activated, this,
        [this](int index) { guarded([&] { chooseLanguage(m_languageList->itemText(index)); })(); });
}

void SettingsDialog::restoreSettings()
{
    const UserSettings& settings = m_services.userSettings;
    // Lists the packs found in the language folder of m_services.paths; the list is filled only
    // here, once.
    m_languageList->addItems(listLanguagePacks(languagePackFolder(m_services.paths)));
    // The pack chosen at start, exactly; none (empty) selects nothing.
    m_languageList->setCurrentIndex(
        m_languageList->findText(settings.language(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_playSoundBox->setChecked(settings.playSoundWhenDone());
    m_powerOffBox->setChecked(settings.powerOffWhenDone());
    m_notifyOnNewVersionBox->setChecked(settings.notifyOnNewVersion());
    m_conversionsAtOnceField->setValue(settings.conversionsAtOnce());
    m_updateToolsBox->setChecked(settings.keepToolsUpToDate());
    m_skipConvertedBox->setChecked(settings.skipConvertedBefore());
    fillCookieChoices();
}

void SettingsDialog::fillCookieChoices()
{
    const TextLookup& texts = m_services.texts;
    // Clearing first keeps a refill after a language change from duplicating entries. Each item's
    // data is what gets stored; its display text is only what the user sees.
    m_cookiesList->clear();
    // The order is fixed: the no-browser entry first, then each browser from cookieBrowsers()
    // keyed by its name, and the file entry last.
    m_cookiesList->addItem(texts.text(QStringLiteral("sCookies4"), QStringLiteral("No browser")), noCookiesChoice);
    for (const CookieBrowser& browser : cookieBrowsers())
        m_cookiesList->addItem(browser.displayName, browser.name);
    m_cookiesList->addItem(
        texts.text(QStringLiteral("sCookies5"), QStringLiteral("A cookies.txt file...")), cookieFileChoice);
    // Selects from what is stored rather than from the previous index, because the entries were
    // just rebuilt.
    showCookieSource(m_services.userSettings.cookieSource());
}

void SettingsDialog::showCookieSource(const CookieSource& source)
{
    // findData looks for the stored choice's key among the item data; if no item carries it, the
    // index is -1 and the list shows no selection.
    m_cookiesList->setCurrentIndex(m_cookiesList->findData(storedCookieChoice(source)));
    // The settings page is the one place the file's path is shown.
    m_cookiesFileLabel->setText(QDir::toNativeSeparators(source.file));
}

void SettingsDialog::chooseCookies(int index)
{
    const QString choice = m_cookiesList->itemData(index).toString();
    // The file entry stores nothing by itself. A File source is stored only once the picker
    // returns a file, and the picker's finished handler resets the list in either case.
    if (choice == cookieFileChoice) {
        pickCookiesFile();
        return;
    }
    // A browser or no-browser choice is stored with an empty file. The list and label are then
    // shown again from the stored source, so they match what the settings actually hold.
    m_services.userSettings.setCookieSource(cookieSourceFromStored(choice, {}));
    showCookieSource(m_services.userSettings.cookieSource());
}

void SettingsDialog::pickCookiesFile()
{
    // A picker closed just now is still on its way out.
    if (m_cookiesFilePicker && m_cookiesFilePicker->isVisible()) {
        m_cookiesFilePicker->raise();
        m_cookiesFilePicker->activateWindow();
        return;
    }
    // A new picker is made each time. WA_DeleteOnClose deletes it once it closes, and the QPointer
    // then reads null, which the visibility check above relies on.
    m_cookiesFilePicker = new QFileDialog(
        this, m_services.texts.text(QStringLiteral("sCookies6"), QStringLiteral("Choose a cookies.txt file")));
    m_cookiesFilePicker->setObjectName(QStringLiteral("CookiesFilePicker"));
    m_cookiesFilePicker->setAttribute(Qt::WA_DeleteOnClose);
    // ExistingFile accepts only a file that exists; the second filter lets files with any name be
    // picked.
    m_cookiesFilePicker->setFileMode(QFileDialog::ExistingFile);
    m_cookiesFilePicker->setNameFilters({ QStringLiteral("cookies.txt (*.txt)"), QStringLiteral("* (*)") });
    connect(m_cookiesFilePicker, &QFileDialog::fileSelected, this, [this](const QString& file) {
        guarded([&] {
            // An empty selection stores nothing.
            if (!file.isEmpty())
                m_services.userSettings.setCookieSource({ CookieSource::Kind::File, {}, file });
        })();
    });
    // Chosen or not, the list shows what is stored.
    connect(m_cookiesFilePicker, &QFileDialog::finished, this,
        [this] { guarded([&] { showCookieSource(m_services.userSettings.cookieSource()); })(); });
    // show() rather than exec(): the picker is non-modal, so this returns at once and the choice
    // arrives through the two connections above.
    m_cookiesFilePicker->show();
}

void SettingsDialog::chooseLanguage(const QString& name)
{
    // The pack is stored and made current before the signal, so listeners such as
    // fillCookieChoices already read texts from the new pack.
    useLanguagePack(m_services, name);
    Q_EMIT languageChanged();
}
