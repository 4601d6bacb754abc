/*
 * Turns the resolver's flat JSON answer for a list into a PlaylistListing, and builds failed
 * listings whose plain message names the address. parsePlaylistListing reads the root title, lets
 * videoEntries pick the entries to list (going down into a channel's tabs), then goes through them
 * in order: unavailable entries are counted, entries with no usable id are dropped, and the rest
 * are kept with their position. failedListing either takes a known cause or has
 * classifyListingError read one from standard error, then lets listingMessage word it. The helpers
 * keep no state apart from their compiled patterns.
 */
#include "core/resolve/playlistlisting.h"

#include "core/joblist/videotitle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool isVideoId(const QString& id)
{
    // Anchored at both ends, so only exactly eleven letters, digits, '_' or '-' pass; a full
    // address or a longer string never does.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(id).hasMatch();
}

// youtube-dl names a flat entry by its bare id in "url"; yt-dlp by its watch or shorts address.
QString videoIdOfEntry(const QJsonObject& entry)
{
    const QString id = entry.value(u"id").toString();
    if (isVideoId(id))
        return id;
    const QString address = entry.value(u"url").toString();
    if (isVideoId(address))
        return address;
    const QUrl url(address);
    const QString fromQuery = QUrlQuery(url).queryItemValue(QStringLiteral("v"));
    return isVideoId(fromQuery) ? fromQuery : QString();
}

bool isUnavailable(const QJsonObject& entry)
{
    // The titles are compared exactly, so any other wording or case is not recognised as
    // unavailable.
    const QString title = entry.value(u"title").toString();
    return entry.value(u"availability").toString() == u"private" || title == u"[Private video]"
        || title == u"[Deleted video]";
}

// Where a nested list (a channel's tab) leads.
QString addressOfList(const QJsonObject& list)
{
    // Tried in this order, and the first non-empty one wins, so "webpage_url" is preferred over
    // "url"; an empty string when none is set.
    for (const char16_t* key : { u"webpage_url", u"original_url", u"url" }) {
        const QString address = list.value(QStringView(key)).toString();
        if (!address.isEmpty())
            return address;
    }
    return {};
}

// The entries to list: a channel answered as its tabs (entries that hold entries of their own)
// gives those of its videos tab, or of its first tab when none is called so.
QJsonArray videoEntries(const QJsonArray& entries)
{
    QJsonArray firstTab;
    for (const QJsonValue& value : entries) {
        const QJsonObject tab = value.toObject();
        // Only an object whose "entries" is an array counts as a tab; plain video entries are
        // passed over here.
        if (!tab.value(u"entries").isArray())
            continue;
        const QJsonArray tabEntries = tab.value(u"entries").toArray();
        // The first tab whose address path ends in "/videos" or whose title ends in "Videos" wins
        // at once. Its entries are searched again because a tab may hold tabs of its own.
        if (QUrl(addressOfList(tab)).path().endsWith(u"/videos") || tab.value(u"title").toString().endsWith(u"Videos"))
            return videoEntries(tabEntries);
        if (firstTab.isEmpty())
            firstTab = tabEntries;
    }
    // When no entry is a tab, firstTab stays empty and the entries come back unchanged, which ends
    // the recursion. Example: [Home tab, Shorts tab] with neither matching gives the videos of
    // Home. A tab with an empty array leaves firstTab empty, so a later tab can still be taken.
    return firstTab.isEmpty() ? entries : videoEntries(firstTab);
}

QString listingMessage(ListingFailure failure, const QString& address, const QString& detail)
{
    switch (failure) {
    case ListingFailure::NotFound:
        return QStringLiteral("The list %1 does not exist.").arg(address);
    case ListingFailure::Private:
        return QStringLiteral("The list %1 is private.").arg(address);
    case ListingFailure::Empty:
        return QStringLiteral("The list %1 holds no video that can be converted.").arg(address);
    case ListingFailure::ResolverFailed:
        // The detail is added after a colon only when there is one.
        return detail.isEmpty() ? QStringLiteral("The list %1 could not be listed.").arg(address)
                                : QStringLiteral("The list %1 could not be listed: %2").arg(address, detail);
    // None, or a value outside the enum, leaves the switch and gives an empty message, as for a
    // listing that succeeded.
    case ListingFailure::None:
        break;
    }
    return {};
}

ListingFailure classifyListingError(const QString& standardError)
{
    // Private first: the service often says a private list "does not exist".
    static const QRegularExpression privateList(
        QStringLiteral("\\bis private\\b|private playlist|sign in to|login required|requires authentication"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression missing(
        QStringLiteral("does not exist|HTTP Error 404|404: Not Found|This channel is not available|"
                       "playlist is unavailable|Unable to recognize tab page"),
        QRegularExpression::CaseInsensitiveOption);
    // The private pattern must be tried before the missing one, because a text can match both.
    if (privateList.match(standardError).hasMatch())
        return ListingFailure::Private;
    if (missing.match(standardError).hasMatch())
        return ListingFailure::NotFound;
    return ListingFailure::ResolverFailed;
}

} // namespace

PlaylistListing failedListing(const ListAddress& list, ListingFailure failure, const QString& detail)
{
    PlaylistListing listing;
    // The address and kind are copied so that the caller can tell which request failed; the title
    // and videos stay empty.
    listing.listAddress = list.listAddress;
    listing.kind = list.kind;
    listing.failure = failure;
    listing.message = listingMessage(failure, list.listAddress, detail);
    return listing;
}

PlaylistListing failedListing(const ListAddress& list, const QString& standardError, const QString& detail)
{
    return failedListing(list, classifyListingError(standardError), detail);
}

PlaylistListing parsePlaylistListing(const QByteArray& answer, const ListAddress& list)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    // Empty input, broken JSON or a top-level array all fail here and become ResolverFailed, with
    // the parser's error text as the detail.
    if (!document.isObject()) {
        return failedListing(list, ListingFailure::ResolverFailed,
            QStringLiteral("the resolver's answer is no list (%1)").arg(error.errorString()));
    }
    const QJsonObject root = document.object();
    PlaylistListing listing;
    listing.listAddress = list.listAddress;
    listing.kind = list.kind;
    listing.title = root.value(u"title").toString();
    if (listing.title.isEmpty())
        listing.title = root.value(u"playlist_title").toString();
    // The fallback title is chosen first and bounded afterwards, so both sources are bounded the
    // same way.
    listing.title = boundedTitle(listing.title);

    // A missing or non-array "entries" reads as an empty array, so the listing ends up Empty.
    const QJsonArray entries = videoEntries(root.value(u"entries").toArray());
    listing.videos.reserve(entries.size());
    int place = 0;
    for (const QJsonValue& value : entries) {
        // place counts every entry, including skipped ones, so fallback positions keep the list's
        // own numbering. Example: a third entry with no index is position 3 even when the second
        // was private.
        ++place;
        const QJsonObject entry = value.toObject();
        // Tested before the id, so a private entry is counted even when its id is valid.
        if (isUnavailable(entry)) {
            ++listing.skipped;
            continue;
        }
        const QString id = videoIdOfEntry(entry);
        // An entry with no id, such as a tab page, is left out without being counted in skipped.
        if (id.isEmpty())
            continue;
        // A missing or non-numeric index reads as 0 and falls back to place.
        const int index = entry.value(u"playlist_index").toInt();
        listing.videos.append({ id, QStringLiteral("https://www.youtube.com/watch?v=") + id,
            boundedTitle(entry.value(u"title").toString()), index > 0 ? index : place });
    }
    // The title and the count of private entries still tell the user what was found.
    if (listing.videos.isEmpty()) {
        listing.failure = ListingFailure::Empty;
        listing.message = listingMessage(ListingFailure::Empty, list.listAddress, {});
    }
    return listing;
}
