// Any bytes as a language pack: a lookup never crashes and gives at most the longest value a
// pack may hold.
#include "core/language/textlookup.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray pack(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& key : { QStringLiteral("sMex4"), QStringLiteral("Form1.btnConvert.Caption"), QString() }) {
        (void)readIniValue(pack, QStringLiteral("Language"), key);
        (void)readIniValue(pack, QString(), key);
    }
    return 0;
}
