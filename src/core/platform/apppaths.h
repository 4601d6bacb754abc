#pragma once

#include <QString>

// Where the program lives and where it finds its data. Passed around as a value so tests can
// point the program at a folder of their own (their own tools, packs and sounds).
class AppPaths {
public:
    // toolsFolder: the per-user folder of downloaded tools; empty for the default
    // (QStandardPaths::AppLocalDataLocation + "tools/").
    AppPaths(QString appFolder, QString installedDataFolder, QString toolsFolder = {});

    // The folder of the running executable and the installed data folder (share/quaverly beside
    // the bin folder the executable was installed to).
    static AppPaths forRunningProgram();

    // The program folder with a trailing separator.
    QString programFolder() const;

    // relativePath beside the program if it exists there, else in the installed data folder,
    // else beside the program (so a missing file is reported at the expected place).
    QString dataPath(const QString& relativePath) const;

    // The per-user folder of the tools the program downloads, with a trailing separator.
    QString toolsFolder() const;

private:
    QString m_appFolder;
    QString m_installedDataFolder;
    QString m_toolsFolder;
};

// The user's documents folder with a trailing separator; empty when there is none.
QString documentsFolderPath();

// folder with exactly one trailing separator added when it has none.
QString withTrailingSeparator(const QString& folder);
