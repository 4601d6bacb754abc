/*
 * Builds the fixed-size Settings dialog: a tab widget with a General page of three check boxes and
 * a Language page with an empty language list, above a button strip whose OK button closes it. The
 * constructor sets only the starting states: the sound and the update notification are on, and
 * shutdown is off. SetLanguageVar forwards text lookups to the services' language texts.
 */
#include "settings/settingsdialog.h"

#include "app/dialogparts.h"
#include "settings/textlookup.h"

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
    // The dialog is held at 648 by 387 pixels, as the fixed-size window hint asks.
    setFixedSize(648, 387);
    useWhiteBackground(this);

    pages = new QTabWidget(this);
    // This object name differs from the member name pages, so a lookup by object name must use
    // this one.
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
    // The list is not editable, and no items are added here, so it starts empty.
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
    // The General page is shown first.
    pages->setCurrentWidget(tsGeneral);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A sunken horizontal rule runs across the top, above the padded tab area.
    auto* topLine = new QFrame(this);
    topLine->setFrameShape(QFrame::HLine);
    topLine->setFrameShadow(QFrame::Sunken);
    layout->addWidget(topLine);
    auto* pageMargins = new QVBoxLayout;
    pageMargins->setContentsMargins(10, 10, 10, 10);
    pageMargins->addWidget(pages);
    layout->addLayout(pageMargins, 1);
    layout->addWidget(makeButtonStrip(this, 56, QColor(239, 239, 239), {btnOK}));
}

QString TFrmSettings::SetLanguageVar(const QString& keyName, const QString& defaultText) const
{
    // Each call goes to the services' texts; the dialog caches nothing.
    return m_services.texts.SetLanguageVar(keyName, defaultText);
}
