#include "core/transcode/transcoderlog.h"

#include "core/platform/texthelpers.h"

#include <stdexcept>

namespace {

QString beforeFirstDot(const QString& text)
{
    return text.section(u'.', 0, 0);
}

} // namespace

const QList<QStringView>& transcoderErrorTable()
{
    // Texts whose presence in the log marks a failure, in the order they are looked for. The
    // last ones name what the system refused when writing the output (a full disk, a folder
    // the transcoder may not write to), so that the row says which instead of an exit code.
    static const QList<QStringView> table {
        u": No such file or directory",
        u": could not find codec parameters",
        u"Could not find codec parameters for stream",
        u": unspecified frame size",
        u": Invalid data found when processing input",
        u"Error while opening encoder for output stream",
        u"Could not find input stream matching output stream",
        u": Invalid argument",
        u": audio conversion failed",
        u"Could not write header for output file",
        u": Operation not permitted",
        u"Invalid frame size",
        u"Unknown encoder",
        u"Stream map '0:1' matches no streams",
        u"Error splitting the argument list",
        u"HTTP error 403 Forbidden",
        u"No space left on device",
        u"Read-only file system",
        u": Permission denied",
    };
    return table;
}

QString transcodeLogPath(const RunTempFolder& folder)
{
    return folder.filePath(QStringLiteral("conversion_output1.txt"));
}

QString formatErrorLine(const QString& entry)
{
    QString formatted = entry;
    formatted.remove(QStringLiteral(": "));
    if (!formatted.isEmpty() && formatted.at(0) >= u'a' && formatted.at(0) <= u'z')
        formatted[0] = formatted.at(0).toUpper();
    return formatted;
}

QString extractTimeValue(const QString& text)
{
    return textBetween(text, QStringLiteral("time="), QStringLiteral(" bitrate="));
}

std::optional<int> latestProgressSeconds(const QString& log)
{
    const QString time = beforeFirstDot(extractTimeValue(lastLines(log, 3)));
    // A value that runs over a line end is a line still being written, not a time.
    if (time.contains(u'\r') || time.contains(u'\n'))
        return std::nullopt;
    return timeTextToSecondsOrNothing(time);
}

std::optional<int> timeTextToSecondsOrNothing(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        return timeTextToSeconds(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}
