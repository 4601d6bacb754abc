#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A lock that a running program holds on a small file of its own for as long as it uses what the
// file stands for (its run folder, a partial output). Another start, even one that cannot see
// this program's process (another container or process-id namespace, another machine on a
// shared folder), asks the lock instead of a process id, so it never takes work in progress for
// a dead program's leftovers. The operating system releases the lock when the process ends,
// however it ends; the file itself may stay, and tells which machine it belongs to.
class OwnerLock {
public:
    // Creates the file at path (there must be none) and holds its lock (on a file system without
    // locks the file alone stands, and stateOf answers Unknown); isHeld() is false when the file
    // cannot be made.
    explicit OwnerLock(const QString& path);
    // Removes the file and releases the lock.
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    bool isHeld() const { return m_handle != invalidHandle; }

    enum class State {
        Held,     // written on this machine, and its lock is held
        Released, // written on this machine, and no process holds its lock any more
        Unknown,  // no such file, written by another machine, or not yet complete
    };
    static State stateOf(const QString& path);

    // What names this machine in the file: the id of this boot where the system has one (locks
    // are known to one running kernel, whatever host name a container gives itself), else the
    // host name.
    static QByteArray machineIdentity();

private:
    static constexpr qintptr invalidHandle = -1;
    // The lock itself, per operating system: take it on a new file, or ask about an existing one.
    static qintptr createLocked(const QString& path, const QByteArray& contents);
    static void release(qintptr handle, const QString& path);
    static State lockStateOf(const QString& path);

    QString m_path;
    qintptr m_handle = invalidHandle;
};

// Whether what the lock file at lockPath guards, last changed at lastChanged, is provably a dead
// program's leftover: its lock was written on this machine and is released, or, where that
// cannot be known (no lock file, another machine's), nothing has changed it for a day, longer
// than any run takes.
bool isAbandoned(const QString& lockPath, const QDateTime& lastChanged);
