#pragma once

#include "core/history/conversionrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

// What the program has converted, so that converting a list again converts only what is new.
// Kept as JSON lines (see historyLineOf) in "conversions.jsonl" of the per-user data folder
// (QStandardPaths::AppDataLocation) or of the folder given, oldest first, so that it reads as a
// log.
//
// The file is read once, and after that only what other programs added to it: a record is one
// line appended, never a rewrite of the whole file. Two programs writing it take turns under a
// lock file ("conversions.jsonl.lock"); each first reads what the other added, so neither drops
// the other's records. The history never grows without reason: once it holds a tenth more lines
// than capacity(), it is written anew at once (QSaveFile, so a crash never leaves it torn) with
// the newest capacity() records whose file is still there. Lines that cannot be read are
// reported and skipped; the file as it was is moved to "conversions.jsonl.bad" when the next
// record writes it anew, so nothing is lost unseen.
//
// Whatever sits at the file's path, nothing here waits for it: anything but a regular file is
// refused (a problem says so), and at most the newest 128 MiB of the file are read.
//
// Not thread-safe: one thread uses it. The reading takes as long as the file is big (a second
// for 100,000 records): a window uses it from a worker thread (see ConvertedBefore).
class ConversionHistory {
public:
    // folder: where the history file lives; empty for the per-user data folder. Reads it.
    explicit ConversionHistory(const QString& folder = {});

    QString filePath() const;
    // Reads what was added to the file since (what another program wrote meanwhile).
    void reload();
    // Problems met reading or writing the file, for the user, oldest first.
    QStringList problems() const { return m_problems; }

    const ConversionRecords& records() const { return m_records; }
    // The file made when this video was converted to this format into this folder, if the file
    // still exists; empty otherwise.
    QString convertedFile(const QString& videoId, const QString& format, const QString& folder) const;

    // Notes a finished conversion (replacing an older one of the same video, format and folder)
    // and writes it with those not written yet. False when it could not be written now (another
    // program holds the lock beyond lockWait(), the disk is full): it is kept and written with
    // the next one, or by writeUnwritten().
    bool record(const ConversionRecord& conversion);
    // Writes the records that could not be written when they were noted. True when none is left.
    bool writeUnwritten();

    int capacity() const { return m_capacity; }
    void setCapacity(int records) { m_capacity = records; }
    // How long a write waits for another program to release the lock: none by default.
    std::chrono::milliseconds lockWait() const { return m_lockWait; }
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

private:
    enum class Reading { ToTheEnd, WholeLinesOnly };
    // Reads what the file holds past what this program has read or written (all of it anew when
    // another program replaced it). False when it is no file to read or write.
    bool catchUp(Reading reading);
    void readLines(const QByteArray& bytes);
    bool rewriteIsDue() const;
    bool append();
    bool rewrite();

    QString m_filePath;
    ConversionRecords m_records;
    QList<ConversionRecord> m_unwritten;
    QStringList m_problems;
    int m_capacity = 100000;
    std::chrono::milliseconds m_lockWait { 0 };

    // Where this program stands in the file: how far it has read or written it, the last line
    // there (to know the file for the same one later), and how many lines come before.
    qint64 m_fileEnd = 0;
    QByteArray m_lastLine;
    qsizetype m_fileLines = 0;
    bool m_unreadLines = false;
    bool m_readOnlyTheEnd = false;
};
