// Where the files go and what the window links to: the output folder (restored, typed, picked,
// opened), the audio format, the website, the social page and the update check.

#include "core/language/textlookup.h"
#include "core/platform/apppaths.h"
#include "core/platform/publisheraddresses.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/shell.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

// Uses the stored folder only while it still exists, and otherwise falls back to a fixed folder
// under the documents folder. Either way the folder is shown, written back to the settings and
// created.
void MainWindow::restoreSettings()
{
    UserSettings& settings = m_services.userSettings;
    const std::optional<QString> stored = settings.storedOutputFolder();
    const QString folder = stored && QDir(*stored).exists()
        ? *stored
        : documentsFolderPath() + QStringLiteral("Quaverly") + QDir::separator();
    m_outputFolderEdit->setText(folder);
    settings.setOutputFolder(folder);
    // mkpath creates every missing parent, and does nothing harmful when the folder already
    // exists.
    QDir().mkpath(folder);
    m_formatList->setCurrentIndex(settings.formatIndex());
}

QString MainWindow::outputFolder() const
{
    return m_services.userSettings.outputFolder();
}

void MainWindow::chooseOutputFolder()
{
    // A second request while the picker is open brings that picker forward instead of opening
    // another.
    if (m_folderPicker) {
        m_folderPicker->raise();
        m_folderPicker->activateWindow();
        return;
    }
    // Not modal to the main window: the window stays usable while the picker is open.
    m_folderPicker
        = new QFileDialog(nullptr, m_services.texts.text(QStringLiteral("sMex10"), QStringLiteral("Select a folder")));
    m_folderPicker->setObjectName(QStringLiteral("FolderPicker"));
    // The dialog deletes itself when it is closed.
    m_folderPicker->setAttribute(Qt::WA_DeleteOnClose);
    m_folderPicker->setFileMode(QFileDialog::Directory);
    m_folderPicker->setOption(QFileDialog::ShowDirsOnly);
    m_folderPicker->setDirectory(outputFolder());
    connect(m_folderPicker, &QFileDialog::fileSelected, this,
        [this](const QString& folder) { guarded([&] { storeChosenFolder(folder); })(); });
    m_folderPicker->show();
}

void MainWindow::storeChosenFolder(const QString& folder)
{
    // An empty selection leaves the edit and the settings unchanged.
    if (folder.isEmpty())
        return;
    // The path is put in native form before it is shown and stored; on Windows, "/" becomes "\".
    const QString shown = withTrailingSeparator(QDir::toNativeSeparators(folder));
    m_outputFolderEdit->setText(shown);
    m_services.userSettings.storeOutputFolder(shown);
}

void MainWindow::openOutputFolder()
{
    openFolderInShell(outputFolder());
}

void MainWindow::openWebsite()
{
    openWithShell(PublisherAddresses::websiteAddress());
}

void MainWindow::openSocialPage()
{
    openWithShell(PublisherAddresses::socialPageAddress());
}

void MainWindow::checkForUpdatesNow()
{
    // The check itself is done by whatever is connected to updateCheckRequested.
    Q_EMIT updateCheckRequested();
}
