#include "core/transcode/transcoderlogreader.h"

#include "core/platform/texthelpers.h"
#include "core/transcode/transcoderlog.h"

#include <cstring>

namespace {

// Read from the file at a time: the memory a poll needs, whatever the log's size.
constexpr qint64 readPiece = qint64(256) * 1024;
// A line longer than this is cut for matching: no line ffmpeg prints for us is this long.
constexpr qsizetype longestLine = 16 * 1024;
// The end of the log kept for the progress report, which sits in its last few lines.
constexpr qsizetype tailKept = 8 * 1024;

qsizetype indentOf(QByteArrayView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line.at(indent) == ' ')
        ++indent;
    return indent;
}

} // namespace

TranscoderLogReader::TranscoderLogReader(const QString& logPath)
    : m_path(logPath)
{
}

bool TranscoderLogReader::readMore()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The transcoder truncates its log only when it starts; a shorter file is a new log.
    if (file.size() < m_bytesRead)
        return false;
    if (!file.seek(m_bytesRead))
        return false;
    QByteArray piece;
    for (;;) {
        piece = file.read(readPiece);
        if (piece.isEmpty())
            break;
        take(piece);
    }
    return true;
}

void TranscoderLogReader::take(QByteArrayView bytes)
{
    m_bytesRead += bytes.size();
    m_tail.append(bytes);
    if (m_tail.size() > 2 * tailKept)
        m_tail.remove(0, m_tail.size() - tailKept);
    // Lines are cut at the byte level (CR and LF never occur inside a UTF-8 sequence) and each
    // is decoded whole, so where the reads happen to cut the log never changes what is found.
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    // The next line feed is looked for again only once passed: progress lines end in CR alone,
    // and a search to the end of the data for each of them would make a long log quadratic.
    const char* lineFeed = nullptr;
    bool lineFeedSearched = false;
    while (start < size) {
        if (!lineFeedSearched || (lineFeed && lineFeed < data + start)) {
            lineFeed = static_cast<const char*>(std::memchr(data + start, '\n', static_cast<size_t>(size - start)));
            lineFeedSearched = true;
        }
        const qsizetype searchEnd = lineFeed ? lineFeed - data : size;
        const auto* carriageReturn
            = static_cast<const char*>(std::memchr(data + start, '\r', static_cast<size_t>(searchEnd - start)));
        const char* lineEnd = carriageReturn ? carriageReturn : lineFeed;
        if (!lineEnd)
            break;
        const qsizetype i = lineEnd - data;
        const QByteArrayView piece = bytes.sliced(start, i - start);
        if (m_partialLine.isEmpty()) {
            takeLine(piece);
        } else {
            appendToPartialLine(piece);
            takeLine(m_partialLine);
            m_partialLine.clear();
        }
        start = i + 1;
    }
    appendToPartialLine(bytes.sliced(start));
}

void TranscoderLogReader::appendToPartialLine(QByteArrayView piece)
{
    if (m_partialLine.size() < longestLine)
        m_partialLine.append(piece.first(std::min(piece.size(), longestLine - m_partialLine.size())));
}

void TranscoderLogReader::finish()
{
    if (!m_partialLine.isEmpty())
        takeLine(m_partialLine);
    m_partialLine.clear();
}

void TranscoderLogReader::takeLine(QByteArrayView fullLine)
{
    // Everything looked for is ASCII, so a line is read as bytes; only the duration's value is
    // decoded. A log of many megabytes costs one pass, no copy of its lines.
    const QByteArrayView line = fullLine.first(std::min(fullLine.size(), longestLine));
    const qsizetype indent = indentOf(line);
    // A "Metadata:" heading starts a block of tags, indented deeper than the heading.
    if (m_metadataIndent >= 0) {
        if (indent > m_metadataIndent || indent == line.size())
            return;
        m_metadataIndent = -1;
    }
    const QByteArrayView content = line.sliced(indent);
    if (content.trimmed() == "Metadata:") {
        m_metadataIndent = static_cast<int>(indent);
        return;
    }
    constexpr QByteArrayView durationKey("Duration: ");
    if (!m_durationLineSeen && indent <= 2 && content.startsWith(durationKey)) {
        m_durationLineSeen = true;
        const QByteArrayView value = content.sliced(durationKey.size());
        const qsizetype end = value.indexOf(QByteArrayView(", "));
        m_durationText = end < 0 ? QString() : QString::fromUtf8(value.first(end)).section(u'.', 0, 0);
        return;
    }
    static const QList<QByteArray> table = [] {
        QList<QByteArray> bytes;
        for (const QStringView entry : transcoderErrorTable())
            bytes.append(entry.toLatin1());
        return bytes;
    }();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (line.indexOf(table.at(i)) >= 0)
            m_errorsSeen.set(static_cast<std::size_t>(i));
    }
}

QString TranscoderLogReader::errorLine() const
{
    const QList<QStringView>& table = transcoderErrorTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (m_errorsSeen.test(static_cast<std::size_t>(i)))
            return formatErrorLine(table.at(i).toString());
    }
    return {};
}

std::optional<int> TranscoderLogReader::progressSeconds() const
{
    return latestProgressSeconds(QString::fromUtf8(m_tail));
}
