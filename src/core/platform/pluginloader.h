#pragma once

#include <QString>
#include <QStringList>

class QObject;

// The folders the running program looks in for its plugins, in order: its own, then the
// installed plugin folder (known relative to the installed executable).
QStringList programPluginFolders();

// The root object of the plugin with that base name (the platform's prefix and suffix are added:
// libNAME.so, NAME.dll) from the first of folders that has a loadable one; nullptr when none
// has. A loaded plugin stays loaded for the rest of the process.
QObject* loadPlugin(const QString& baseName, const QStringList& folders);
QObject* loadProgramPlugin(const QString& baseName);
