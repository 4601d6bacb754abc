#include "core/platform/fileexchange.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>

bool exchangeFiles(const QString& first, const QString& second)
{
    // renameat2 with RENAME_EXCHANGE: Linux 3.15 and later, on file systems that support it
    // (ext4, btrfs, xfs, tmpfs among them); others answer EINVAL, and older kernels ENOSYS.
    return ::renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD,
               QFile::encodeName(second).constData(), RENAME_EXCHANGE)
        == 0;
}
