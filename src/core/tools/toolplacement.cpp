#include "core/tools/toolplacement.h"

#include "core/platform/fileexchange.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

QString previousPath(const QString& target)
{
    return target + QStringLiteral(".previous");
}

// The new copy in place through two renames, the previous copy kept aside in between: for a file
// system that cannot exchange two names. A kill between the renames leaves only the previous
// copy, which restoreInterruptedPlacement() puts back at the next start.
bool moveInWithRenames(const QString& downloaded, const QString& target, QString& error)
{
    const QString previous = previousPath(target);
    QFile::remove(previous);
    const bool hadPrevious = QFileInfo::exists(target);
    if (hadPrevious && !QFile::rename(target, previous)) {
        error = QStringLiteral("cannot move %1 aside").arg(target);
        return false;
    }
    if (!QFile::rename(downloaded, target)) {
        if (hadPrevious)
            QFile::rename(previous, target);
        error = QStringLiteral("cannot move the new copy to %1").arg(target);
        return false;
    }
    QFile::remove(previous);
    return true;
}

bool moveIn(const QString& downloaded, const QString& target, QString& error)
{
    // One step where the file system allows it: the target name never goes missing, whenever the
    // program is killed. The previous copy ends up under the downloaded name and is removed.
    if (QFileInfo::exists(target) && exchangeFiles(downloaded, target)) {
        QFile::remove(downloaded);
        return true;
    }
    return moveInWithRenames(downloaded, target, error);
}

} // namespace

bool placeTool(const QString& toolsFolder, const QString& downloaded, const QString& target, const QString& toolName,
    const InstalledTool& installed, QString& error)
{
    if (!moveIn(downloaded, target, error))
        return false;
    ToolsRecord record = ToolsRecord::load(toolsFolder);
    record.tools.insert(toolName, installed);
    record.lastCheck = QDateTime::currentDateTimeUtc();
    record.save(toolsFolder);
    return true;
}

bool restoreInterruptedPlacement(const QString& target)
{
    const QString previous = previousPath(target);
    if (QFileInfo::exists(target) || !QFileInfo::exists(previous))
        return false;
    return QFile::rename(previous, target);
}
