// Any title gives one visible, safe file name: never empty, no path separator, no control or
// bidirectional-override character, not hidden, within the file system's length.
#include "core/history/outputname.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const OutputNameRules rules : { OutputNameRules::Posix, OutputNameRules::Windows }) {
        const QString name = outputBaseName(title, rules);
        if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
            || (name + QStringLiteral(".flac")).toUtf8().size() > 255)
            std::abort();
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            const bool bidiControl = u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e)
                || (u >= 0x2066 && u <= 0x2069);
            if (u < 0x20 || u == 0x7f || bidiControl)
                std::abort();
        }
    }
    return 0;
}
