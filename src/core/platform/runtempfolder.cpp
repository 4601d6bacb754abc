#include "core/platform/runtempfolder.h"

#include "core/platform/apppaths.h"

#include <QDir>

namespace {
QString templateIn(const QString& baseFolder)
{
    const QString base = baseFolder.isEmpty() ? QDir::tempPath() : baseFolder;
    return withTrailingSeparator(base) + QStringLiteral("quaverly-XXXXXX");
}
} // namespace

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
