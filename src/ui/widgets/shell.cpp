#include "ui/widgets/shell.h"

#include <QDesktopServices>
#include <QDir>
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
