#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One file the program made: which video, in which format (the format's name as the window
// shows it, e.g. "MP3"), into which folder and under which file name, and when.
struct ConversionRecord {
    QString videoId;
    QString format;
    QString folder;
    QString fileName;
    QDateTime convertedAt;
};

// The history's line of a record: one JSON object ({"videoId", "format", "folder", "fileName",
// "convertedAt" in ISO 8601 UTC}) and a line feed.
QByteArray historyLineOf(const ConversionRecord& conversion);
// The record of such a line (without its line feed); none when a field is missing or wrong.
std::optional<ConversionRecord> recordFromHistoryLine(const QByteArray& line);

// Records by video, format and folder, the newest of each.
class ConversionRecords {
public:
    // Adds conversion unless a newer record of the same video, format and folder is there.
    void add(const ConversionRecord& conversion);
    void add(const ConversionRecords& records);
    qsizetype size() const { return m_byKey.size(); }
    bool contains(const QString& videoId, const QString& format, const QString& folder) const;

    // The file of the record of this video, format and folder (a clean path), if it is still
    // there; empty otherwise.
    QString existingFile(const QString& videoId, const QString& format, const QString& folder) const;
    // At most capacity records whose file is still there, the newest first.
    QList<ConversionRecord> newestExisting(qsizetype capacity) const;

private:
    QHash<QString, ConversionRecord> m_byKey;
};
