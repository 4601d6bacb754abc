/*
 * Derives paths and addresses from one tool's release description; unpacked() turns the offered
 * unpacked build into a description of its own, which installedNames() and programPath() then
 * read.
 */
#include "core/tools/toolrelease.h"

#include <QDir>

ToolRelease ToolRelease::unpacked() const
{
    ToolRelease tree = *this;
    tree.asset = unpackedAsset;
    tree.archiveEntry = unpackedProgram;
    tree.maxProgramBytes = maxUnpackedBytes;
    tree.unpacksWhole = true;
    // The folder is the zip's name without ".zip": "yt-dlp_win.zip" gives "yt-dlp_win".
    tree.installedName = unpackedAsset.chopped(QStringLiteral(".zip").size());
    // Cleared so the derived description offers no further build.
    tree.unpackedAsset.clear();
    return tree;
}

QStringList ToolRelease::installedNames() const
{
    if (unpackedAsset.isEmpty())
        return { installedName };
    return { installedName, unpacked().installedName };
}

QString ToolRelease::programPath(const QString& folder) const
{
    const QString installed = installedPath(folder);
    return unpacksWhole ? QDir(installed).filePath(archiveEntry) : installed;
}

QString ToolRelease::installedPath(const QString& toolsFolder) const
{
    return QDir(toolsFolder).filePath(installedName);
}

QUrl ToolRelease::address(const QUrl& base, const QString& fileName) const
{
    QUrl address = base;
    address.setPath(base.path() + releaseFolder + fileName);
    return address;
}
