/*
 * Resolves the program's folders: the executable's folder, an installed data folder found relative
 * to it, and a per-user tools folder. Folders are kept with a trailing separator, so callers
 * append relative paths by plain concatenation. dataPath prefers a file beside the program over
 * the installed copy.
 */
#include "core/platform/apppaths.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths::AppPaths(QString appFolder, QString installedDataFolder, QString toolsFolder)
    : m_appFolder(withTrailingSeparator(std::move(appFolder)))
    , m_installedDataFolder(withTrailingSeparator(std::move(installedDataFolder)))
    , m_toolsFolder(toolsFolder.isEmpty() ? QString() : withTrailingSeparator(std::move(toolsFolder)))
{
}

QString AppPaths::toolsFolder() const
{
    if (!m_toolsFolder.isEmpty())
        return m_toolsFolder;
    return withTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        + QStringLiteral("tools/");
}

AppPaths AppPaths::forRunningProgram()
{
    // The installed data folder is known relative to the installed executable.
    const QString programFolder = QCoreApplication::applicationDirPath();
    return AppPaths(programFolder,
        QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral(QUAVERLY_INSTALLED_DATA_DIR))));
}

QString AppPaths::programFolder() const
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

QString documentsFolderPath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.trimmed().isEmpty())
        return {};
    return withTrailingSeparator(QDir::toNativeSeparators(documents));
}

QString withTrailingSeparator(const QString& folder)
{
    // Either separator counts as already present, so "C:/x/" gets no second one on Windows. An
    // empty folder stays empty, so it never turns into the root.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}
