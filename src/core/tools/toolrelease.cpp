#include "core/tools/toolrelease.h"

#include <QDir>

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
