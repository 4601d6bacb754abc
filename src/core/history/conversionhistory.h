#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// One file the program made: which video, in which format (the format's name as the window
// shows it, e.g. "MP3"), into which folder and under which file name, and when.
struct ConversionRecord {
    QString videoId;
    QString format;
    QString folder;
    QString fileName;
    QDateTime convertedAt;
};

// What the program has converted, so that converting a list again converts only what is new.
// Kept as JSON lines (one record an object: {"videoId", "format", "folder", "fileName",
// "convertedAt" in ISO 8601 UTC}) in "conversions.jsonl" of the per-user data folder
// (QStandardPaths::AppDataLocation) or of the folder given. Every write replaces the file at once
// (QSaveFile), so a crash never leaves it torn. Two programs writing it take turns under a lock
// file and each merges what the other wrote, so neither drops the other's records. Lines that
// cannot be read are reported and skipped; the file as it was is copied once to
// "conversions.jsonl.bad" before the next write replaces it, so nothing is lost unseen. The
// history never grows without reason: records whose file is gone are dropped when written, and
// at most capacity() records are kept, the newest.
class ConversionHistory {
public:
    // folder: where the history file lives; empty for the per-user data folder.
    explicit ConversionHistory(const QString& folder = {});

    QString filePath() const;
    // Reads the file anew (what another program wrote meanwhile included).
    void reload();
    // Problems met reading or writing the file, for the user, oldest first.
    QStringList problems() const { return m_problems; }

    // The file made when this video was converted to this format into this folder, if the file
    // still exists; empty otherwise.
    QString convertedFile(const QString& videoId, const QString& format, const QString& folder) const;

    // Notes a finished conversion (replacing an older one of the same video, format and folder)
    // and writes the history. False when it could not be written now (another program holds the
    // lock, the disk is full): the record is kept and written with the next one.
    bool record(const ConversionRecord& conversion);

    int capacity() const { return m_capacity; }
    void setCapacity(int records) { m_capacity = records; }

private:
    using Records = QHash<QString, ConversionRecord>; // by video, format and folder
    Records readFile();
    bool write(Records records);

    QString m_filePath;
    Records m_records;
    QStringList m_problems;
    int m_capacity = 100000;
    bool m_unreadLines = false;
};
