#include "core/joblist/listaddress.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool matchesWhole(const QString& text, const char* pattern)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return expression.match(text).hasMatch();
}

bool isVideoId(const QString& id)
{
    return matchesWhole(id, "[A-Za-z0-9_-]{11}");
}

bool isListId(const QString& id)
{
    return matchesWhole(id, "[A-Za-z0-9_-]{2,}");
}

// youtube.com and every host under it, nothing that merely begins or ends alike.
bool isServiceHost(const QString& host)
{
    return host == u"youtube.com" || host.endsWith(u".youtube.com");
}

// The text as an http(s) address on one of the service's hosts ("http://" assumed without a
// scheme); an invalid URL when it is anything else, or carries a user part or a port that
// could make a look-alike.
QUrl serviceUrl(const QString& text)
{
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    const QString scheme = url.scheme();
    const QString host = url.host(); // in lower case
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || !url.userInfo().isEmpty()
        || url.port() != -1 || (!isServiceHost(host) && host != u"youtu.be" && host != u"www.youtu.be"))
        return {};
    return url;
}

ListKind kindOfList(const QString& listId)
{
    if (listId.startsWith(u"RD"))
        return ListKind::Mix;
    if (listId.startsWith(u"OLAK5uy_"))
        return ListKind::Album;
    return ListKind::Playlist;
}

QString watchAddress(const QString& videoId)
{
    return QStringLiteral("https://www.youtube.com/watch?v=") + videoId;
}

QString playlistAddress(const QString& listId)
{
    return QStringLiteral("https://www.youtube.com/playlist?list=") + listId;
}

// A playlist page, or a video page that carries a list.
std::optional<ListAddress> listOfPage(const QUrl& url, const QStringList& path)
{
    const QUrlQuery query(url);
    const QString listId = query.queryItemValue(QStringLiteral("list"), QUrl::FullyEncoded);
    if (!isListId(listId))
        return {};
    const bool shortLink = !isServiceHost(url.host());
    if (!shortLink && path == QStringList { QStringLiteral("playlist") })
        return ListAddress { kindOfList(listId), playlistAddress(listId), {} };
    const QString videoId = shortLink ? path.value(0) : query.queryItemValue(QStringLiteral("v"), QUrl::FullyEncoded);
    const bool watchPage = shortLink ? path.size() == 1 : path == QStringList { QStringLiteral("watch") };
    if (!watchPage || !isVideoId(videoId))
        return {};
    const ListKind kind = kindOfList(listId);
    const QString video = watchAddress(videoId);
    return ListAddress { kind, kind == ListKind::Mix ? video + QStringLiteral("&list=") + listId : playlistAddress(listId),
        video };
}

// A channel page: its base path (/@handle, /channel/UC..., /c/name, /user/name) and the number
// of path parts it takes.
qsizetype channelPathLength(const QStringList& path)
{
    if (path.isEmpty())
        return 0;
    const QString& first = path.constFirst();
    if (first.startsWith(u'@') && first.size() > 1)
        return 1;
    if (path.size() < 2)
        return 0;
    if (first == u"channel")
        return matchesWhole(path.at(1), "UC[A-Za-z0-9_-]{22}") ? 2 : 0;
    return first == u"c" || first == u"user" ? 2 : 0;
}

std::optional<ListAddress> listOfChannel(const QStringList& path)
{
    const qsizetype baseLength = channelPathLength(path);
    if (baseLength == 0 || path.size() > baseLength + 1)
        return {};
    // The channel's home page shows a selection; what people mean by it is its videos.
    QString tab = path.value(baseLength).toLower();
    if (tab.isEmpty() || tab == u"featured")
        tab = QStringLiteral("videos");
    if (tab != u"videos" && tab != u"shorts" && tab != u"streams")
        return {};
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(QStringLiteral("www.youtube.com"));
    address.setPath(u'/' + QStringList(path.mid(0, baseLength)).join(u'/') + u'/' + tab, QUrl::DecodedMode);
    return ListAddress { ListKind::Channel, address.toString(QUrl::FullyEncoded), {} };
}

} // namespace

std::optional<ListAddress> classifyListAddress(const QString& text)
{
    const QUrl url = serviceUrl(text);
    if (!url.isValid())
        return {};
    const QStringList path = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (std::optional<ListAddress> list = listOfPage(url, path))
        return list;
    return isServiceHost(url.host()) ? listOfChannel(path) : std::nullopt;
}
