/*
 * Takes the tools folder's lock file through OwnerLock, telling apart a folder that cannot be
 * written, one held by a live program, and one whose holder is gone.
 */
#include "core/tools/toolsfolderlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ToolsFolderLock::path(const QString& toolsFolder)
{
    return QDir(toolsFolder).filePath(QStringLiteral("update.lock"));
}

ToolsFolderLock ToolsFolderLock::take(const QString& toolsFolder)
{
    ToolsFolderLock taken;
    const QString path = ToolsFolderLock::path(toolsFolder);
    // A second try only after a dead holder's file is gone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto lock = std::make_shared<OwnerLock>(path);
        if (lock->isHeld()) {
            taken.outcome = Outcome::Taken;
            taken.lock = std::move(lock);
            return taken;
        }
        const QFileInfo existing(path);
        // No hold and no file means the lock could not be created, so the outcome stays
        // CannotWrite.
        if (!existing.exists())
            return taken;
        if (!isAbandoned(path, existing.lastModified())) {
            taken.outcome = Outcome::HeldByAnother;
            return taken;
        }
        // A file judged abandoned is removed and the loop tries once more; failing again reports
        // HeldByAnother.
        QFile::remove(path);
    }
    taken.outcome = Outcome::HeldByAnother;
    return taken;
}
