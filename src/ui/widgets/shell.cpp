#include "ui/widgets/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void openWithShell(const QString& target)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

void openFolderInShell(const QString& folder)
{
    if (!folder.isEmpty() && QDir(folder).exists())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void openFileInShell(const QString& path)
{
    // A file name from the web is a local path here, never read as an address.
    if (QFileInfo(path).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
