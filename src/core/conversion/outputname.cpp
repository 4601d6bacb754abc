#include "core/conversion/outputname.h"

#include <QList>

namespace {

// File systems limit one name to 255 bytes (UTF-8 here; UTF-16 units on Windows, never more
// than the UTF-8 bytes). The longest extension the program adds is ".flac".
constexpr qsizetype nameLimitBytes = 255;
constexpr qsizetype longestExtensionBytes = 5;

bool cannotStandInName(char32_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == u'/' || c == u'\\';
}

} // namespace

QString outputBaseName(const QString& title)
{
    QString name;
    qsizetype bytes = 0;
    for (const uint code : title.toUcs4()) {
        const auto c = static_cast<char32_t>(code);
        if (c == u'%')
            continue;
        const QString piece = cannotStandInName(c) ? QStringLiteral("_") : QString::fromUcs4(&c, 1);
        bytes += piece.toUtf8().size();
        if (bytes > nameLimitBytes - longestExtensionBytes)
            break;
        name += piece;
    }
    return name;
}
