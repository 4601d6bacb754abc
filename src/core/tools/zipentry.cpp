/*
 * Hands zip extraction to the release check plugin. When the plugin cannot be had, no extraction
 * is attempted and error says the plugin is missing.
 */
#include "core/tools/zipentry.h"

#include "core/tools/releasechecks.h"

namespace {

// Sets error only when the plugin is absent and then returns null.
ReleaseChecks* loadedChecks(QString& error)
{
    ReleaseChecks* checks = releaseChecks();
    if (checks == nullptr)
        error = QStringLiteral("the program's release check plugin (quaverly_releasechecks) is missing");
    return checks;
}

} // namespace

bool extractZipEntry(
    const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes, QString& error)
{
    ReleaseChecks* checks = loadedChecks(error);
    // The null check comes first, so without the plugin the call is skipped and error keeps the
    // missing-plugin text.
    return checks != nullptr && checks->extractZipEntry(zipPath, entryName, destination, maxBytes, error);
}

bool extractZipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error)
{
    ReleaseChecks* checks = loadedChecks(error);
    return checks != nullptr && checks->extractZipTree(zipPath, folder, maxBytes, error);
}
