/*
 * Keeps the records in memory in step with the history file by remembering a position in it: how
 * far it was read or written (m_fileEnd), the line that ends there (m_lastLine) and how many lines
 * lie before it. catchUp() reads only past that position, or from the start when the file no
 * longer matches it. A write goes from record() to writeUnwritten(), which takes the lock and
 * catches up first, then appends the queued lines or rewrites the whole file; both leave the
 * position at the new end.
 */
#include "core/history/conversionhistory.h"

#include "core/platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Far more than capacity() records of any likely size; what lies before is the oldest.
constexpr qint64 maximumReadBytes = qint64(128) << 20;

} // namespace

// An empty folder means the per-user data folder; the file need not exist yet, since catchUp()
// takes a missing one as empty.
ConversionHistory::ConversionHistory(const QString& folder)
    : m_filePath(QDir(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder)
                     .filePath(QStringLiteral("conversions.jsonl")))
{
    reload();
}

QString ConversionHistory::filePath() const
{
    return m_filePath;
}

void ConversionHistory::reload()
{
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    // Without the lock another program may be halfway through a line: what it has not ended
    // is read next time.
    catchUp(lock.tryLock(m_lockWait) ? Reading::ToTheEnd : Reading::WholeLinesOnly);
}

// The folder is cleaned as record() cleans it, so "out/" and "out" find the same record.
QString ConversionHistory::convertedFile(const QString& videoId, const QString& format, const QString& folder) const
{
    return m_records.existingFile(videoId, format, QDir::cleanPath(folder));
}

bool ConversionHistory::record(const ConversionRecord& conversion)
{
    ConversionRecord cleaned = conversion;
    cleaned.folder = QDir::cleanPath(conversion.folder);
    // Added to memory before any write, so convertedFile() sees it even when the write fails;
    // m_unwritten keeps it for the next try.
    m_records.add(cleaned);
    m_unwritten.append(cleaned);
    return writeUnwritten();
}

bool ConversionHistory::writeUnwritten()
{
    if (m_unwritten.isEmpty())
        return true;
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        m_problems.append(QStringLiteral("The history %1 could not be written: its folder cannot be made").arg(m_filePath));
        return false;
    }
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(m_lockWait))
        return false;
    // Catching up first brings other programs' records into memory, so a rewrite keeps them, and
    // moves m_fileEnd to the real end, so the position after an append is right.
    if (!catchUp(Reading::ToTheEnd))
        return false;
    return rewriteIsDue() ? rewrite() : append();
}

bool ConversionHistory::catchUp(Reading reading)
{
    QFile file(m_filePath);
    const RegularFileOpening opening = openRegularFile(file, QIODevice::ReadOnly);
    switch (opening.outcome) {
    case RegularFileOpening::Outcome::Opened:
        break;
    case RegularFileOpening::Outcome::Missing:
        // Never made, or removed: what this program knows is all there is.
        m_fileEnd = 0;
        m_lastLine.clear();
        m_fileLines = 0;
        return true;
    case RegularFileOpening::Outcome::NotRegular:
        m_problems.append(QStringLiteral("The history %1 is not a regular file and is left as it is").arg(m_filePath));
        return false;
    case RegularFileOpening::Outcome::Failed:
        m_problems.append(QStringLiteral("The history %1 could not be read: %2").arg(m_filePath, opening.error));
        return false;
    }
    const qint64 size = file.size();
    // The file this program read before ends, where it stopped, with the line it saw last; any
    // other was put in its place by another program, and is read from its start.
    const bool sameFile = size >= m_fileEnd && file.seek(m_fileEnd - m_lastLine.size())
        && file.read(m_lastLine.size()) == m_lastLine;
    // Records already in memory are kept; only the position starts over.
    if (!sameFile) {
        m_fileEnd = 0;
        m_lastLine.clear();
        m_fileLines = 0;
    }
    qint64 from = m_fileEnd;
    // Example: a 200 MiB file read from byte 0 is read from 72 MiB instead, and m_readOnlyTheEnd
    // makes the next write a rewrite, which leaves out the skipped records.
    if (size - from > maximumReadBytes) {
        from = size - maximumReadBytes;
        m_readOnlyTheEnd = true;
        m_problems.append(QStringLiteral("The history %1 is larger than %2 MiB: only its newest records were read")
                        .arg(m_filePath)
                        .arg(maximumReadBytes >> 20));
    }
    QByteArray bytes;
    if (file.seek(from))
        bytes = file.read(size - from);
    if (bytes.size() < size - from && file.error() != QFileDevice::NoError) {
        m_problems.append(QStringLiteral("The history %1 could not be read: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    // Only the size cap moves the start past m_fileEnd. Example: a newline at index 40 drops 41
    // bytes and moves from 41 bytes on; with no newline at all nothing is read.
    if (from > m_fileEnd) {
        // Started within a line: the records begin after it.
        const qsizetype skipped = bytes.indexOf('\n') + 1;
        bytes.remove(0, skipped > 0 ? skipped : bytes.size());
        from = size - bytes.size();
    }
    // The cut-off tail stays past m_fileEnd and is read whole next time; a chunk without a newline
    // gives lastIndexOf -1 and so nothing.
    if (reading == Reading::WholeLinesOnly)
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    readLines(bytes);
    m_fileEnd = from + bytes.size();
    return true;
}

void ConversionHistory::readLines(const QByteArray& bytes)
{
    int unreadable = 0;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype feed = bytes.indexOf('\n', start);
        const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
        const QByteArray line = bytes.sliced(start, end - start);
        if (!line.trimmed().isEmpty()) {
            if (const std::optional<ConversionRecord> conversion = recordFromHistoryLine(line))
                m_records.add(*conversion);
            else
                ++unreadable;
        }
        // Blank lines are counted too, since rewriteIsDue() weighs lines in the file, not records;
        // an empty chunk leaves m_lastLine as it was.
        ++m_fileLines;
        if (end == bytes.size())
            m_lastLine = line;
        start = end;
    }
    if (unreadable > 0) {
        // Makes the next write a rewrite, which first moves this file aside to .bad.
        m_unreadLines = true;
        m_problems.append(QStringLiteral("%1 lines of the history %2 could not be read and were skipped")
                        .arg(unreadable)
                        .arg(m_filePath));
    }
}

bool ConversionHistory::rewriteIsDue() const
{
    // With the default capacity of 100,000, the file is rewritten once its lines plus the queued
    // ones pass 110,000 (an integer tenth).
    return m_unreadLines || m_readOnlyTheEnd || m_fileLines + m_unwritten.size() > m_capacity + m_capacity / 10;
}

bool ConversionHistory::append()
{
    QFile file(m_filePath);
    const RegularFileOpening opening = openRegularFile(file, QIODevice::WriteOnly | QIODevice::Append);
    if (opening.outcome != RegularFileOpening::Outcome::Opened) {
        m_problems.append(QStringLiteral("The history %1 could not be written: %2")
                        .arg(m_filePath,
                            opening.outcome == RegularFileOpening::Outcome::NotRegular
                                ? QStringLiteral("not a regular file")
                                : opening.error));
        return false;
    }
    QByteArray lines;
    for (const ConversionRecord& conversion : std::as_const(m_unwritten))
        lines += historyLineOf(conversion);
    // A line cut short (the disk full) is read as unreadable next time, which writes the
    // history anew, these records included.
    if (file.write(lines) != lines.size() || !file.flush()) {
        m_problems.append(QStringLiteral("The history %1 could not be written: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    // The lock of writeUnwritten() is still held, so the end of the file is the end of these
    // lines.
    m_fileEnd = file.size();
    m_lastLine = historyLineOf(m_unwritten.constLast());
    m_fileLines += m_unwritten.size();
    m_unwritten.clear();
    return true;
}

bool ConversionHistory::rewrite()
{
    const QList<ConversionRecord> kept = m_records.newestExisting(m_capacity);
    if (m_unreadLines && QFileInfo::exists(m_filePath)) {
        const QString aside = m_filePath + QStringLiteral(".bad");
        // Any older .bad is removed first, since QFile::rename does not replace an existing file.
        QFile::remove(aside);
        QFile::rename(m_filePath, aside);
    }
    QSaveFile file(m_filePath);
    QByteArray lastLine;
    qint64 written = 0;
    if (file.open(QIODevice::WriteOnly)) {
        // Oldest first, so that the file reads as a log.
        for (auto conversion = kept.crbegin(); conversion != kept.crend(); ++conversion) {
            lastLine = historyLineOf(*conversion);
            written += file.write(lastLine);
        }
    }
    if (!file.commit()) {
        m_problems.append(QStringLiteral("The history %1 could not be written: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    // Memory is rebuilt from what was written, so records left out of the file (beyond capacity or
    // whose file is gone) are forgotten too.
    m_records = {};
    for (const ConversionRecord& conversion : kept)
        m_records.add(conversion);
    m_unwritten.clear();
    m_fileEnd = written;
    m_lastLine = lastLine;
    m_fileLines = kept.size();
    m_unreadLines = false;
    m_readOnlyTheEnd = false;
    return true;
}
