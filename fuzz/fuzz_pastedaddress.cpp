// Any pasted text: the address check never crashes, and what it accepts names the video
// service's host with no user part.
#include "core/joblist/pastedaddress.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString address = normalizePastedAddress(text);
    if (isVideoServiceAddress(address)) {
        const QUrl url(address);
        const QString host = url.host();
        if (!url.userInfo().isEmpty()
            || !(host.startsWith(QStringLiteral("youtube.")) || host.startsWith(QStringLiteral("www.youtube."))))
            std::abort();
    }
    return 0;
}
