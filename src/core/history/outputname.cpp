/*
 * Makes a title into a base name the file system takes, and joins a base name, suffix and
 * extension within the 255-byte limit. Both functions count UTF-8 bytes one character at a time
 * and stop before the first character that would overflow, so a cut never splits a character.
 */
#include "core/history/outputname.h"

#include "core/joblist/videotitle.h"
#include "core/platform/texthelpers.h"

#include <QList>
#include <QRegularExpression>

namespace {

// File systems limit one name to 255 bytes (UTF-8 here; UTF-16 units on Windows, never more
// than the UTF-8 bytes). The longest extension the program adds is ".flac".
constexpr qsizetype nameLimitBytes = 255;
// ".flac" is 5 bytes, so a base name keeps at most 250 bytes and any added extension still fits.
constexpr qsizetype longestExtensionBytes = 5;

bool cannotStandInName(char32_t c, OutputNameRules rules)
{
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == u'/' || c == u'\\' || isBidirectionalControl(c))
        return true;
    if (rules == OutputNameRules::Windows)
        return c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
    return false;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9: device names on Windows, with any extension.
bool isReservedOnWindows(const QString& name)
{
    static const QRegularExpression reserved(
        QStringLiteral(R"(^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\..*)?$)"), QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name.trimmed()).hasMatch();
}

} // namespace

QString outputBaseName(const QString& title, OutputNameRules rules)
{
    QString name;
    qsizetype bytes = 0;
    bool leading = true;
    for (const uint code : title.toUcs4()) {
        const auto c = static_cast<char32_t>(code);
        if (c == u'%')
            continue;
        // `leading` stays true only while every character so far is a dot: "..a" becomes "__a",
        // while "a.b" keeps its dot.
        const bool hidingDot = leading && c == u'.';
        leading = leading && c == u'.';
        const QString piece = cannotStandInName(c, rules) || hidingDot ? QStringLiteral("_") : QString::fromUcs4(&c, 1);
        // The replacement's bytes are counted. With 249 bytes kept, a 2-byte "é" makes 251, which
        // is over 250, so the loop stops and the name keeps 249.
        bytes += piece.toUtf8().size();
        if (bytes > nameLimitBytes - longestExtensionBytes)
            break;
        name += piece;
    }
    if (rules == OutputNameRules::Windows) {
        // The trimming runs after the cut, so a cut that lands just after a space or dot still
        // ends clean.
        while (name.endsWith(u'.') || name.endsWith(u' '))
            name.chop(1);
        if (isReservedOnWindows(name))
            name.prepend(u'_');
    }
    return name.isEmpty() ? unknownVideoTitle() : name;
}

QString outputFileName(const QString& baseName, const QString& suffix, const QString& extension)
{
    const QString ending = suffix + u'.' + extension;
    // The ending is counted first and never cut, so the base name gets only what remains: "
    // (2).mp3" is 8 bytes, which leaves 247.
    qsizetype bytes = ending.toUtf8().size();
    qsizetype kept = 0;
    for (const uint code : baseName.toUcs4()) {
        const auto c = static_cast<char32_t>(code);
        bytes += QString::fromUcs4(&c, 1).toUtf8().size();
        if (bytes > nameLimitBytes)
            break;
        // `kept` counts UTF-16 units for first(), and a character outside the Basic Multilingual
        // Plane takes two.
        kept += QChar::requiresSurrogates(code) ? 2 : 1;
    }
    return baseName.first(kept) + ending;
}
