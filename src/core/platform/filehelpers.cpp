/*
 * Reports a path's size in bytes: -1 when missing, 0 for folders.
 */
#include "core/platform/filehelpers.h"

#include <QFileInfo>

qint64 fileSize64(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.isDir() ? 0 : info.size();
}
