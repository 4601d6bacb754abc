#include "core/platform/runtempfolder.h"

#include "core/platform/apppaths.h"
#include "core/platform/processalive.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString namePrefix = QStringLiteral("quaverly-");

QString baseOrTemp(const QString& baseFolder)
{
    return baseFolder.isEmpty() ? QDir::tempPath() : baseFolder;
}

// The folder's name carries the process that made it, so a later start can tell the folder of
// a program that died from the folder of one still running.
QString templateIn(const QString& baseFolder)
{
    return withTrailingSeparator(baseOrTemp(baseFolder)) + namePrefix
        + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

} // namespace

void RunTempFolder::removeAbandoned(const QString& baseFolder)
{
    const QFileInfoList entries
        = QDir(baseOrTemp(baseFolder))
              .entryInfoList({ namePrefix + u'*' }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QStringList parts = entry.fileName().split(u'-');
        bool ok = false;
        const qint64 pid = parts.size() == 3 ? parts.at(1).toLongLong(&ok) : 0;
        // Only folders named as ours that this user may change (another user's private folder
        // is not), of a process that is gone.
        if (!ok || !entry.isWritable())
            continue;
        if (!isProcessRunning(pid))
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

RunTempFolder::RunTempFolder(const QString& baseFolder)
    : m_dir(templateIn(baseFolder))
{
    // QTemporaryDir creates the folder with owner-only permissions already.
}

bool RunTempFolder::isValid() const
{
    return m_dir.isValid();
}

QString RunTempFolder::path() const
{
    return withTrailingSeparator(m_dir.path());
}

QString RunTempFolder::filePath(const QString& name) const
{
    return path() + name;
}
