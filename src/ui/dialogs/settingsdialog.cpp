#include "ui/dialogs/settingsdialog.h"

#include "app/appwindows.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/language/languageapplier.h"
#include "core/language/languagepacks.h"
#include "core/settings/settingsstore.h"
#include "core/language/textlookup.h"
#include "core/language/windowtextkeys.h"
#include "ui/dialogs/updatenotice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

TFrmSettings::TFrmSettings(AppServices& services, AppWindows& windows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("FrmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(648, 387);
    useWhiteBackground(this);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    tsGeneral = new QWidget(pages);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    CheckBox1 = new QCheckBox(QStringLiteral("Play a sound when done"), tsGeneral);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    cbxNotifyOnNewVersion = new QCheckBox(QStringLiteral("Notify me when a new version is available"), tsGeneral);
    cbxNotifyOnNewVersion->setObjectName(QStringLiteral("cbxNotifyOnNewVersion"));
    cbxNotifyOnNewVersion->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Shutdown computer when done"), tsGeneral);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto* general = new QVBoxLayout(tsGeneral);
    general->setContentsMargins(16, 16, 16, 16);
    general->setSpacing(10);
    general->addWidget(CheckBox1);
    general->addWidget(cbxNotifyOnNewVersion);
    general->addWidget(CheckBox2);
    general->addStretch(1);

    tsLanguage = new QWidget(pages);
    tsLanguage->setObjectName(QStringLiteral("tsLanguage"));
    cbLang = new QComboBox(tsLanguage);
    cbLang->setObjectName(QStringLiteral("cbLang"));
    cbLang->setEditable(false);
    cbLang->setMinimumWidth(240);
    auto* language = new QVBoxLayout(tsLanguage);
    language->setContentsMargins(16, 16, 16, 16);
    language->addWidget(cbLang, 0, Qt::AlignLeft);
    language->addStretch(1);

    pages->addTab(tsGeneral, QStringLiteral("  General  "));
    pages->addTab(tsLanguage, QStringLiteral("  Language  "));
    pages->setCurrentWidget(tsGeneral);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSeparatorLine(this));
    auto* pageMargins = new QVBoxLayout;
    pageMargins->setContentsMargins(10, 10, 10, 10);
    pageMargins->addWidget(pages);
    layout->addLayout(pageMargins, 1);
    layout->addWidget(makeButtonStrip(this, 56, QColor(239, 239, 239), {btnOK}));

    // toggled, not clicked: a state restored at creation is stored again like a user's click.
    connect(CheckBox1, &QCheckBox::toggled, this, guarded([this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::toggled, this, guarded([this] { CheckBox2Click(); }));
    connect(cbxNotifyOnNewVersion, &QCheckBox::toggled, this, guarded([this] { cbxNotifyOnNewVersionClick(); }));
    // activated: only the user's choices; creation selects and applies the stored pack itself.
    connect(cbLang, &QComboBox::activated, this, guarded([this] { cbLangChange(); }));
    guarded([this] { FormCreate(); })();
}

void TFrmSettings::FormCreate()
{
    InitializeLanguage();
    restoreCheckBox(CheckBox1);
    restoreCheckBox(CheckBox2);
    restoreCheckBox(cbxNotifyOnNewVersion);
}

void TFrmSettings::restoreCheckBox(QCheckBox* box)
{
    const QString name = box->objectName();
    if (m_services.settings.contains(name))
        box->setChecked(m_services.settings.readBool(name));
}

void TFrmSettings::storeCheckBox(const QCheckBox* box)
{
    m_services.settings.write(box->objectName(), box->isChecked());
}

void TFrmSettings::CheckBox1Click()
{
    storeCheckBox(CheckBox1);
}

void TFrmSettings::CheckBox2Click()
{
    storeCheckBox(CheckBox2);
}

void TFrmSettings::cbxNotifyOnNewVersionClick()
{
    storeCheckBox(cbxNotifyOnNewVersion);
}

void TFrmSettings::InitializeLanguage()
{
    cbLang->addItems(listLanguagePacks(languagePackFolder(m_services.paths)));
    const QString stored = m_services.settings.readText(QStringLiteral("cbLang"));
    // Exact match, letter case included; a pack that is gone selects nothing.
    cbLang->setCurrentIndex(cbLang->findText(stored.isEmpty() ? QStringLiteral("English") : stored,
                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
    cbLangChange();
}

void TFrmSettings::cbLangChange()
{
    const QString chosen = cbLang->currentText();
    m_services.settings.write(QStringLiteral("cbLang"), chosen);
    m_services.texts.setLanguageFile(languagePackFile(languagePackFolder(m_services.paths), chosen));
    SetLanguage();
}

void TFrmSettings::SetLanguage()
{
    // This dialog is still being created when the language is first applied, so it is not yet
    // known to the window list.
    const QList<QWidget*> windows{m_windows.Form1(), m_windows.FrmUpdate2(), m_windows.FrmEncoderOptions(), this};
    for (const WindowTextKey& entry : WindowTextKeys)
        applyWindowText(windows, entry.key, text(entry.key.toString(), entry.defaultText.toString()));
}

QString TFrmSettings::text(const QString& keyName, const QString& defaultText) const
{
    return m_services.texts.text(keyName, defaultText);
}
