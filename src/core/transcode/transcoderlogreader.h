#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <bitset>
#include <optional>

// Follows the transcoder's log as it grows: each read takes only what was added since the last
// one, so a log of many megabytes (a damaged input makes ffmpeg print that much) costs no more
// per poll than its new part, and memory stays bounded: only the facts found so far and the last
// few kilobytes (for the progress line) are kept.
//
// What is read where ffmpeg prints it, not wherever the text happens to appear: the duration is
// the input's own "  Duration:" line, and error texts count outside the "Metadata:" blocks, whose
// tag values (a title, a comment) are the media's text and may say anything.
class TranscoderLogReader {
public:
    TranscoderLogReader() = default;
    explicit TranscoderLogReader(const QString& logPath);

    // Reads what the log file gained. False when the file is not there (yet) or cannot be read.
    bool readMore();
    // Takes bytes of the log, as readMore() does from the file.
    void take(QByteArrayView bytes);
    // The transcoder has ended: an unfinished last line counts as a line.
    void finish();

    // True once the duration line has been read to its end.
    bool hasDurationLine() const { return m_durationLineSeen; }
    // Between "Duration: " and the next ", ", cut before the first "." ("00:03:25" for
    // 00:03:25.47); "N/A"; or empty.
    QString durationText() const { return m_durationText; }
    // The formatted first known error text in the error table's order, among those seen so far.
    QString errorLine() const;
    // The media time of the newest progress report, as latestProgressSeconds() reads it.
    std::optional<int> progressSeconds() const;
    qint64 bytesRead() const { return m_bytesRead; }

private:
    void takeLine(QByteArrayView line);
    void appendToPartialLine(QByteArrayView piece);

    QString m_path;
    qint64 m_bytesRead = 0;
    QByteArray m_partialLine;
    QByteArray m_tail;
    bool m_durationLineSeen = false;
    QString m_durationText;
    int m_metadataIndent = -1;
    std::bitset<32> m_errorsSeen;
};
