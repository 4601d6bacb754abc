#include "core/joblist/servicehosts.h"

#include <QSet>

namespace {

// The domains the service's watch pages are served on: its own and the country domains that
// lead there. A name not in this list is someone else's, however it begins.
const QSet<QString>& pageDomains()
{
    // Built once on first use and shared after that; a function-local static is initialized
    // thread-safely.
    static const QSet<QString> domains {
        QStringLiteral("youtube.com"),
        QStringLiteral("youtube.at"),
        QStringLiteral("youtube.be"),
        QStringLiteral("youtube.ca"),
        QStringLiteral("youtube.ch"),
        QStringLiteral("youtube.cl"),
        QStringLiteral("youtube.co"),
        QStringLiteral("youtube.co.in"),
        QStringLiteral("youtube.co.jp"),
        QStringLiteral("youtube.co.kr"),
        QStringLiteral("youtube.co.nz"),
        QStringLiteral("youtube.co.uk"),
        QStringLiteral("youtube.co.za"),
        QStringLiteral("youtube.com.ar"),
        QStringLiteral("youtube.com.au"),
        QStringLiteral("youtube.com.br"),
        QStringLiteral("youtube.com.mx"),
        QStringLiteral("youtube.com.tr"),
        QStringLiteral("youtube.cz"),
        QStringLiteral("youtube.de"),
        QStringLiteral("youtube.dk"),
        QStringLiteral("youtube.es"),
        QStringLiteral("youtube.fi"),
        QStringLiteral("youtube.fr"),
        QStringLiteral("youtube.gr"),
        QStringLiteral("youtube.ie"),
        QStringLiteral("youtube.in"),
        QStringLiteral("youtube.it"),
        QStringLiteral("youtube.jp"),
        QStringLiteral("youtube.nl"),
        QStringLiteral("youtube.no"),
        QStringLiteral("youtube.pl"),
        QStringLiteral("youtube.pt"),
        QStringLiteral("youtube.ru"),
        QStringLiteral("youtube.se"),
    };
    return domains;
}

} // namespace

bool isVideoServicePageHost(const QString& host)
{
    const QString name = host.toLower();
    const QStringView domain = name.startsWith(u"www.") ? QStringView(name).mid(4) : QStringView(name);
    return pageDomains().contains(domain.toString());
}
