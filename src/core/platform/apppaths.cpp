#include "core/platform/apppaths.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths::AppPaths(QString appFolder, QString installedDataFolder)
    : m_appFolder(WithTrailingSeparator(std::move(appFolder)))
    , m_installedDataFolder(WithTrailingSeparator(std::move(installedDataFolder)))
{
}

AppPaths AppPaths::forRunningProgram()
{
    return AppPaths(QCoreApplication::applicationDirPath(), QStringLiteral(QUAVERLY_INSTALLED_DATA_DIR));
}

QString AppPaths::GetAppFolder() const
{
    return m_appFolder;
}

QString AppPaths::dataPath(const QString& relativePath) const
{
    const QString besideProgram = m_appFolder + relativePath;
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString installed = m_installedDataFolder + relativePath;
    if (!m_installedDataFolder.isEmpty() && QFileInfo::exists(installed))
        return installed;
    return besideProgram;
}

QString GetDocumentsFolderPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.trimmed().isEmpty())
        return {};
    return WithTrailingSeparator(QDir::toNativeSeparators(documents));
}

QString WithTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}
