#include "core/platform/runtempfolder.h"

#include "core/platform/apppaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString namePrefix = QStringLiteral("quaverly-");
const QString lockName = QStringLiteral("owner.lock");

QString baseOrTemp(const QString& baseFolder)
{
    return baseFolder.isEmpty() ? QDir::tempPath() : baseFolder;
}

// The folder's name carries the process that made it, for a person looking at the folder: a
// process id says nothing about a program in another container, so a start asks the lock.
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
        if (parts.size() == 3)
            parts.at(1).toLongLong(&ok);
        // Only folders named as ours that this user may change (another user's private folder
        // is not), provably abandoned.
        if (!ok || !entry.isWritable())
            continue;
        const QString folder = entry.absoluteFilePath();
        if (isAbandoned(folder + u'/' + lockName, entry.lastModified()))
            QDir(folder).removeRecursively();
    }
}

RunTempFolder::RunTempFolder(const QString& baseFolder)
    : m_dir(templateIn(baseFolder))
{
    // QTemporaryDir creates the folder with owner-only permissions already.
    if (m_dir.isValid())
        m_lock = std::make_unique<OwnerLock>(filePath(lockName));
}

bool RunTempFolder::isValid() const
{
    return m_dir.isValid() && m_lock->isHeld();
}

QString RunTempFolder::path() const
{
    return withTrailingSeparator(m_dir.path());
}

QString RunTempFolder::filePath(const QString& name) const
{
    return path() + name;
}
