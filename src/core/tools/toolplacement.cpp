#include "core/tools/toolplacement.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

bool placeTool(const QString& toolsFolder, const QString& downloaded, const QString& target, const QString& toolName,
    const InstalledTool& installed, QString& error)
{
    const QString previous = target + QStringLiteral(".previous");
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
    ToolsRecord record = ToolsRecord::load(toolsFolder);
    record.tools.insert(toolName, installed);
    record.lastCheck = QDateTime::currentDateTimeUtc();
    record.save(toolsFolder);
    return true;
}
