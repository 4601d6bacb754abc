#pragma once

#include "core/platform/ownerlock.h"

#include <QSet>
#include <QString>

#include <memory>

// The names the rows of one run write to. A title is not unique (every page without a usable
// title is "Unknown Video Title"), so a name an earlier row of the same run already holds is
// given " (2)", " (3)"... before the extension, the base name shortened where the whole would
// not fit one file name. A file that was there before the run keeps its plain name: converting a
// video again replaces it, as users expect.
class RunOutputNames {
public:
    // Forgets every name: a new run starts.
    void clear() { m_taken.clear(); }
    // The path of folder + baseName + extension that no earlier row of this run holds, now held.
    QString claim(const QString& folder, const QString& baseName, const QString& extension);
    // A row that made nothing gives its name back for the rows after it.
    void release(const QString& path) { m_taken.remove(key(path)); }

private:
    static QString key(const QString& path);
    QSet<QString> m_taken;
};

// The file the transcoder writes: a hidden name of ours in the output folder (the same file
// system, so that moving it into place is a rename that never copies), made fresh and empty,
// so it is certainly ours, with the permissions the user's umask gives any new file (what is
// moved into place keeps them). It becomes the output only once complete; anything else deletes it
// and only it. An earlier file under the final name is replaced only by a complete one. Beside
// it, for as long as it lives, the program holds the owner lock of the same name + ".lock", so
// that another program writing to the same folder (another container, another machine) never
// takes it for a leftover.
class PartialOutput {
public:
    // Makes the file in folder, ending in "." + extension so the transcoder picks the format.
    PartialOutput(const QString& folder, const QString& extension);
    // Deletes the file unless it has been moved into place.
    ~PartialOutput();
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    // False when the folder does not take a new file; errorString() says why.
    bool isValid() const { return !m_path.isEmpty(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    // Moves the finished file to finalPath, replacing what was there. False, with
    // errorString() set and the file left for the destructor, when that fails.
    bool commit(const QString& finalPath);
    // Deletes the file now (nothing left to do after a commit). False, with errorString() set,
    // when it stays: the folder no longer lets us delete it.
    bool discard();

    // The name prefix of every partial output, with the process that writes it (for a person
    // looking at the folder).
    static QString namePrefix();
    // Removes the partial outputs in folder, and their lock files, that are provably abandoned
    // (isAbandoned: the lock released on this machine, or a day old where that cannot be known).
    static void removeAbandoned(const QString& folder);

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<OwnerLock> m_lock;
};
