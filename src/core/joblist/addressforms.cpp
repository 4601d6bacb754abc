#include "core/joblist/addressforms.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A video identifier as the service writes it; anything else is not one of these forms.
bool isVideoId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(id).hasMatch();
}

// The text as a URL, "https://" assumed when it has no scheme; an invalid URL when it cannot
// be one of the forms (another scheme, a user part, a port).
QUrl parseWithScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString withScheme = scheme.match(text).hasMatch() ? text : QStringLiteral("https://") + text;
    QUrl url(withScheme, QUrl::StrictMode);
    const QString urlScheme = url.scheme().toLower();
    if (!url.isValid() || (urlScheme != u"http" && urlScheme != u"https") || !url.userInfo().isEmpty()
        || url.port() != -1)
        return {};
    return url;
}

bool isShortHost(const QString& host)
{
    return host == u"youtu.be" || host == u"www.youtu.be";
}

// The privacy-enhanced player's host serves only the embedded player.
bool isEmbedOnlyHost(const QString& host)
{
    return host == u"youtube-nocookie.com" || host == u"www.youtube-nocookie.com";
}

bool isServiceHost(const QString& host)
{
    return host == u"youtube.com" || host == u"www.youtube.com" || host == u"m.youtube.com"
        || host == u"music.youtube.com";
}

// The path without a slash at its end.
QString pathOf(const QUrl& url)
{
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The desktop watch address is already what the program uses: it stays as it was pasted.
bool isDesktopWatchAddress(const QUrl& url)
{
    const QString host = url.host();
    return (host == u"youtube.com" || host == u"www.youtube.com") && pathOf(url) == u"/watch";
}

} // namespace

QString videoIdOf(const QUrl& address)
{
    const QString path = pathOf(address);
    if (isShortHost(address.host())) // QUrl gives host names in lower case
        return path.mid(1).contains(u'/') ? QString() : path.mid(1);
    if (isEmbedOnlyHost(address.host()) && !path.startsWith(u"/embed/"))
        return {};
    if (path == u"/watch")
        return QUrlQuery(address).queryItemValue(QStringLiteral("v"), QUrl::FullyEncoded);
    static const QRegularExpression idPath(QStringLiteral("^/(?:shorts|live|embed)/([^/]+)$"));
    const QRegularExpressionMatch match = idPath.match(path);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString canonicalVideoAddress(const QString& text)
{
    const QUrl url = parseWithScheme(text);
    const QString host = url.host();
    if (!url.isValid() || !(isShortHost(host) || isServiceHost(host) || isEmbedOnlyHost(host))
        || isDesktopWatchAddress(url))
        return text;
    const QString id = videoIdOf(url);
    if (!isVideoId(id))
        return text;
    QString canonical = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    const QString start = QUrlQuery(url).queryItemValue(QStringLiteral("t"), QUrl::FullyEncoded);
    if (!start.isEmpty())
        canonical += QStringLiteral("&t=") + start;
    return canonical;
}

QStringList splitAddressList(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c.unicode() <= u' ' || c == u',' || c.isSpace()) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, {}));
            continue;
        }
        piece.append(c);
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}
