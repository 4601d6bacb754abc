#pragma once

#include <QString>
#include <QTemporaryDir>

// The private temporary folder of one batch run: readable by its owner only, removed with
// everything in it when the run ends, whatever happened.
class RunTempFolder {
public:
    // baseFolder empty: the system's temporary folder.
    explicit RunTempFolder(const QString& baseFolder = {});

    bool isValid() const;
    // The folder with a trailing separator.
    QString path() const;
    QString filePath(const QString& name) const;

    // Removes the run folders in baseFolder (empty: the system's temporary folder) that a
    // program of ours left when it died (killed, crashed, logged out): folders named as ours
    // whose process no longer runs. Folders of a running program and anything else stay.
    static void removeAbandoned(const QString& baseFolder = {});

private:
    QTemporaryDir m_dir;
};
