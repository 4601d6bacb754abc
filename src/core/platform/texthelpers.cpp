/*
 * Parses the transcoder's time stamps, cuts text between markers, takes the last lines of a log,
 * formats byte counts and recognises bidirectional control characters. Only lastLines uses
 * splitLines, and only timeTextToSeconds uses parseWholeField.
 */
#include "core/platform/texthelpers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Parses in base 10; on failure the message names the whole text, not the field.
int parseWholeField(const QString& field, const QString& text)
{
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid time");
    return value;
}

// CR LF counts as one break, and empty lines inside are kept, but a final break adds no empty
// line: "a\r\nb\n\nc\r" gives a, b, an empty line and c.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

} // namespace

int timeTextToSeconds(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Colons and whitespace runs both split, and fields past the third are ignored: "01:02:03.5"
    // gives 1, 2 and 3.5, so 3600 + 120 + 3 = 3723.
    static const QRegularExpression separators(QStringLiteral("[:\\s]+"));
    const QStringList fields = text.split(separators, Qt::SkipEmptyParts);
    if (fields.size() < 3)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid time");
    const qint64 hours = parseWholeField(fields.at(0), text);
    const qint64 minutes = parseWholeField(fields.at(1), text);
    bool ok = false;
    const double seconds = QLocale::c().toDouble(fields.at(2), &ok);
    // The text comes from a log that also holds the media's own tags: a time too large for the
    // result ("999999:00:00", "1e10" seconds, "inf", "nan") is no time, not an overflow. The
    // fields are ints, so the sum below fits in 64 bits.
    if (!ok || !(std::fabs(seconds) < 1e12))
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid time");
    // The cast truncates toward zero, which drops the fraction, and seconds below 1e12 fit in
    // qint64.
    const qint64 total = hours * 3600 + minutes * 60 + static_cast<qint64>(seconds);
    if (total < std::numeric_limits<int>::min() || total > std::numeric_limits<int>::max())
        throw std::invalid_argument("'" + text.toStdString() + "' is out of range");
    return static_cast<int>(total);
}

QString textBetween(const QString& source, const QString& startMarker, const QString& endMarker)
{
    const qsizetype start = source.indexOf(startMarker);
    if (start < 0)
        return {};
    const qsizetype from = start + startMarker.size();
    const qsizetype end = source.indexOf(endMarker, from);
    if (end < 0)
        return {};
    return source.mid(from, end - from);
}

QString lastLines(const QString& text, int count)
{
    const QStringList lines = splitLines(text);
    QString result;
    int added = 0;
    // Walks from the last line down to index 1, and the break comes after adding, so count <= 0
    // still gives one line; "x\ny\nz" with count 5 gives "z\r\ny\r\n".
    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
        result += lines.at(i) + QStringLiteral("\r\n");
        if (++added >= count)
            break;
    }
    return result;
}

QString formatByteSize(qint64 byteCount)
{
    constexpr qint64 kilo = 1024;
    constexpr qint64 mega = kilo * 1024;
    constexpr qint64 giga = mega * 1024;
    double value = static_cast<double>(byteCount);
    QString unit = QStringLiteral("bytes");
    // The thresholds are strict: 1024 stays "1024 bytes", while 1536 becomes 1.5 KB.
    if (byteCount > giga) {
        value /= static_cast<double>(giga);
        unit = QStringLiteral("GB");
    } else if (byteCount > mega) {
        value /= static_cast<double>(mega);
        unit = QStringLiteral("MB");
    } else if (byteCount > kilo) {
        value /= static_cast<double>(kilo);
        unit = QStringLiteral("KB");
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = locale.toString(value, 'f', 2);
    const QString decimalPoint = locale.decimalPoint();
    // Trailing zeros go only after a decimal point: "1.50" becomes "1.5", "500.00" becomes "500",
    // and 1025 bytes ("1.00") becomes "1 KB".
    if (number.contains(decimalPoint)) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(decimalPoint))
            number.chop(decimalPoint.size());
    }
    return number + u' ' + unit;
}

bool isBidirectionalControl(char32_t c)
{
    // Three single code points and two inclusive ranges of five and four, twelve in all.
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
