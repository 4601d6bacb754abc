#include "core/tools/toolplacement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void removeInstalled(const QString& path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool placeTool(const QString& toolsFolder, const QString& downloaded, const QString& target, const QString& toolName,
    const InstalledTool& installed, QString& error)
{
    const QString previous = target + QStringLiteral(".previous");
    removeInstalled(previous);
    const bool hadPrevious = QFileInfo::exists(target);
    // QDir::rename moves a folder (an unpacked build) as well as a file.
    if (hadPrevious && !QDir().rename(target, previous)) {
        error = QStringLiteral("cannot move %1 aside").arg(target);
        return false;
    }
    if (!QDir().rename(downloaded, target)) {
        if (hadPrevious)
            QDir().rename(previous, target);
        error = QStringLiteral("cannot move the new copy to %1").arg(target);
        return false;
    }
    removeInstalled(previous);
    ToolsRecord record = ToolsRecord::load(toolsFolder);
    record.tools.insert(toolName, installed);
    record.lastCheck = QDateTime::currentDateTimeUtc();
    record.save(toolsFolder);
    return true;
}
