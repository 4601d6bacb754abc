/*
 * Finds a plugin by trying each folder in order with QPluginLoader and stopping at the first one
 * that loads.
 */
#include "core/platform/pluginloader.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

QStringList programPluginFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return { programFolder,
        QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral(QUAVERLY_INSTALLED_PLUGIN_DIR))) };
}

QObject* loadPlugin(const QString& baseName, const QStringList& folders)
{
    for (const QString& folder : folders) {
        QPluginLoader loader(QDir(folder).filePath(baseName));
        // instance() both loads the library and creates its root object; a failure in one folder
        // only moves on to the next.
        if (QObject* plugin = loader.instance())
            return plugin;
    }
    return nullptr;
}

QObject* loadProgramPlugin(const QString& baseName)
{
    return loadPlugin(baseName, programPluginFolders());
}
