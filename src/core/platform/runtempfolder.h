#pragma once

#include "core/platform/ownerlock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The private temporary folder of one batch run: readable by its owner only, removed with
// everything in it when the run ends, whatever happened. While it lives, the program holds the
// owner lock of a file inside it, so that no other start takes the folder for a leftover.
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
    // that are provably abandoned (isAbandoned: their lock released on this machine, or a day
    // old where that cannot be known). Folders of a running program, wherever it runs, and
    // anything else stay.
    static void removeAbandoned(const QString& baseFolder = {});

private:
    QTemporaryDir m_dir;
    // Made after the folder and so released before the folder is removed.
    std::unique_ptr<OwnerLock> m_lock;
};
