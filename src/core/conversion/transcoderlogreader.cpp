#include "core/conversion/transcoderlogreader.h"

#include "core/conversion/transcoderlog.h"
#include "core/platform/texthelpers.h"

namespace {

// Read from the file at a time: the memory a poll needs, whatever the log's size.
constexpr qint64 readPiece = qint64(256) * 1024;
// A line longer than this is cut for matching: no line ffmpeg prints for us is this long.
constexpr qsizetype longestLine = 16 * 1024;
// The end of the log kept for the progress report, which sits in its last few lines.
constexpr qsizetype tailKept = 8 * 1024;

qsizetype indentOf(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line.at(indent) == u' ')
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
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const QByteArrayView piece = bytes.sliced(start, i - start);
        if (m_partialLine.isEmpty()) {
            takeLine(QString::fromUtf8(piece.first(std::min(piece.size(), longestLine))));
        } else {
            appendToPartialLine(piece);
            takeLine(QString::fromUtf8(m_partialLine));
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
        takeLine(QString::fromUtf8(m_partialLine));
    m_partialLine.clear();
}

void TranscoderLogReader::takeLine(QStringView fullLine)
{
    const QStringView line = fullLine.left(longestLine);
    const qsizetype indent = indentOf(line);
    // A "Metadata:" heading starts a block of tags, indented deeper than the heading.
    if (m_metadataIndent >= 0) {
        if (indent > m_metadataIndent || indent == line.size())
            return;
        m_metadataIndent = -1;
    }
    const QStringView content = line.mid(indent);
    if (content.trimmed() == u"Metadata:") {
        m_metadataIndent = static_cast<int>(indent);
        return;
    }
    static const QString durationKey = QStringLiteral("Duration: ");
    if (!m_durationLineSeen && indent <= 2 && content.startsWith(durationKey)) {
        m_durationLineSeen = true;
        const QStringView value = content.mid(durationKey.size());
        const qsizetype end = value.indexOf(u", ");
        m_durationText = end < 0 ? QString() : value.left(end).toString().section(u'.', 0, 0);
        return;
    }
    const QList<QStringView>& table = transcoderErrorTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (line.contains(table.at(i), Qt::CaseSensitive))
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
