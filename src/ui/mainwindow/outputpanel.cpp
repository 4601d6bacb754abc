/*
 * Builds the folder row and the format row, restores both from the user's settings, and only then
 * connects the controls so that later changes write back. The folder picker is a non-modal dialog
 * held by a QPointer, which becomes null when the dialog deletes itself on close; chooseFolder
 * therefore either raises the open picker or makes a new one. The folder is read from the
 * settings, not from the edit, when the picker starts and when the folder is opened. The desktop
 * notifier's action opens the folder too.
 */
#include "ui/mainwindow/outputpanel.h"

#include "core/language/controlnames.h"
#include "core/language/textlookup.h"
#include "core/platform/apppaths.h"
#include "core/platform/desktopnotifier.h"
#include "core/services/appservices.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/namedcontrol.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/shell.h"
#include "ui/widgets/windowalignedlabel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

namespace Names = MainWindowNames;

namespace {
// The panel's fixed height, in pixels.
constexpr int panelHeight = 128;
} // namespace

OutputPanel::OutputPanel(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(Names::bottomPanel);
    setFixedHeight(panelHeight);
    auto* grid = new QVBoxLayout(this);
    grid->setContentsMargins(8, 6, 8, 10);
    grid->setSpacing(4);

    // The texts here are English; the object names are what lets other code find these controls.
    auto* folderLabel = named(new QLabel(QStringLiteral("Select output folder:"), this), Names::outputFolderLabel);
    m_folderEdit = named(new QLineEdit(this), Names::outputFolderEdit);
    m_chooseFolderButton = named(new QPushButton(QStringLiteral("..."), this), Names::chooseFolderButton);
    m_chooseFolderButton->setFixedWidth(36);
    m_openFolderButton = named(new QPushButton(QStringLiteral("Open"), this), Names::openFolderButton);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(m_chooseFolderButton);
    folderRow->addWidget(m_openFolderButton);

    auto* formatLabel = named(new QLabel(QStringLiteral("Select audio codec:"), this), Names::formatLabel);
    alignWithWindowDirection(formatLabel);
    m_formatList = named(new QComboBox(this), Names::formatList);
    // The position of each item is the format index stored in the settings: 0 is MP3 and 7 is AAC.
    // Reordering the items would change what every stored index means.
    m_formatList->addItems({ QStringLiteral("MP3"), QStringLiteral("MP2"), QStringLiteral("WAV"), QStringLiteral("WMA"),
        QStringLiteral("OGG"), QStringLiteral("FLAC"), QStringLiteral("AC3"), QStringLiteral("AAC") });
    m_formatList->setCurrentIndex(0);
    m_formatList->setMinimumWidth(120);
    m_encoderOptionsButton
        = named(new QPushButton(QStringLiteral("Encoder options..."), this), Names::encoderOptionsButton);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(m_formatList);
    formatRow->addWidget(m_encoderOptionsButton);
    formatRow->addStretch(1);

    grid->addWidget(folderLabel);
    grid->addLayout(folderRow);
    grid->addSpacing(4);
    grid->addWidget(formatLabel);
    grid->addLayout(formatRow);
    grid->addStretch(1);

    // Restored before the controls are connected: showing what is stored stores nothing.
    guarded([this] { restoreSettings(); })();
    connectCommands();
}

QList<QWidget*> OutputPanel::keyboardOrder() const
{
    // The encoder options button comes before the format list here, though the list sits first in
    // its row.
    return { m_folderEdit, m_chooseFolderButton, m_openFolderButton, m_encoderOptionsButton, m_formatList };
}

void OutputPanel::restoreSettings()
{
    UserSettings& settings = m_services.userSettings;
    const std::optional<QString> stored = settings.storedOutputFolder();
    const QString folder = stored && QDir(*stored).exists()
        ? *stored
        : documentsFolderPath() + QStringLiteral("Quaverly") + QDir::separator();
    m_folderEdit->setText(folder);
    // Writes the fallback folder into the settings as well, so the rest of the program reads the
    // folder that is shown.
    settings.setOutputFolder(folder);
    QDir().mkpath(folder);
    m_formatList->setCurrentIndex(settings.formatIndex());
}

void OutputPanel::connectCommands()
{
    connect(m_chooseFolderButton, &QPushButton::clicked, this, guarded([this] { chooseFolder(); }));
    connect(m_openFolderButton, &QPushButton::clicked, this, guarded([this] { openFolder(); }));
    // Any action the notifier reports opens the output folder.
    connect(&m_services.notifier, &DesktopNotifier::actionInvoked, this, guarded([this] { openFolder(); }));
    // Every keystroke writes the text, even a half-typed or empty path;
    // RunPanel::outputFolderIsUsable checks it only when a run starts.
    connect(m_folderEdit, &QLineEdit::textChanged, this,
        [this](const QString& folder) { m_services.userSettings.setOutputFolder(folder); });
    connect(m_formatList, &QComboBox::currentIndexChanged, this,
        [this](int index) { guarded([&] { m_services.userSettings.setFormatIndex(index); })(); });
    // The panel only forwards the request; it opens no options itself.
    connect(m_encoderOptionsButton, &QPushButton::clicked, this, &OutputPanel::encoderOptionsRequested);
}

void OutputPanel::chooseFolder()
{
    // The QPointer is null once the picker has closed and deleted itself, so a closed picker is
    // never raised.
    if (m_folderPicker) {
        m_folderPicker->raise();
        m_folderPicker->activateWindow();
        return;
    }
    // Not modal to the main window: the window stays usable while the picker is open.
    m_folderPicker
        = new QFileDialog(nullptr, m_services.texts.text(QStringLiteral("sMex10"), QStringLiteral("Select a folder")));
    m_folderPicker->setObjectName(QStringLiteral("FolderPicker"));
    m_folderPicker->setAttribute(Qt::WA_DeleteOnClose);
    m_folderPicker->setFileMode(QFileDialog::Directory);
    m_folderPicker->setOption(QFileDialog::ShowDirsOnly);
    // The picker opens at the folder in the settings, which may be a typed path that does not
    // exist.
    m_folderPicker->setDirectory(m_services.userSettings.outputFolder());
    connect(m_folderPicker, &QFileDialog::fileSelected, this,
        [this](const QString& folder) { guarded([&] { storeChosenFolder(folder); })(); });
    m_folderPicker->show();
}

void OutputPanel::storeChosenFolder(const QString& folder)
{
    // An empty selection changes nothing.
    if (folder.isEmpty())
        return;
    // Native separators and a trailing separator; the same text goes to the edit and to the
    // settings.
    const QString shown = withTrailingSeparator(QDir::toNativeSeparators(folder));
    m_folderEdit->setText(shown);
    m_services.userSettings.storeOutputFolder(shown);
}

void OutputPanel::openFolder()
{
    // Opens the folder from the settings, not the edit's text, though the edit writes every change
    // there.
    openFolderInShell(m_services.userSettings.outputFolder());
}
