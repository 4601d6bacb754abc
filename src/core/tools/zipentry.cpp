#include "core/tools/zipentry.h"

#include "core/tools/releasechecks.h"

bool extractZipEntry(
    const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes, QString& error)
{
    ReleaseChecks* checks = releaseChecks();
    if (checks == nullptr) {
        error = QStringLiteral("the program's release check plugin (quaverly_releasechecks) is missing");
        return false;
    }
    return checks->extractZipEntry(zipPath, entryName, destination, maxBytes, error);
}
