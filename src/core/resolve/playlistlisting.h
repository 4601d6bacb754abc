#pragma once

#include "core/joblist/listaddress.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// One video of a list, as the list names it.
struct ListedVideo {
    QString videoId;
    QString address; // https://www.youtube.com/watch?v=ID
    QString title;
    int position = 0; // 1-based, as the list numbers it
};

// Why a list could not be listed; None when it was.
enum class ListingFailure {
    None,
    NotFound, // the list or channel does not exist
    Private, // the list is private or needs signing in
    Empty, // the list holds no video that can be converted
    ResolverFailed, // the resolver failed, was ended (time, size) or answered what cannot be read
};

// What listing one list address gave: its title and videos in list order, the private or
// deleted entries left out (counted), or a failure with a plain message naming the address.
struct PlaylistListing {
    QString listAddress;
    ListKind kind = ListKind::Playlist;
    ListingFailure failure = ListingFailure::None;
    QString message; // empty when listed
    QString title;
    QList<ListedVideo> videos;
    int skipped = 0; // private or deleted entries
    bool ok() const { return failure == ListingFailure::None; }
};
Q_DECLARE_METATYPE(PlaylistListing)

// Reads the resolver's flat JSON answer (yt-dlp or youtube-dl "--flat-playlist -J") for list:
// the list's title ("title", else "playlist_title"), each entry's id (or the id in its "url"),
// title and "playlist_index" (else its place in the list); every title bounded (boundedTitle).
// Entries marked private (their availability, or the titles "[Private video]" and "[Deleted
// video]") are counted, not listed; entries that are no video (a channel's tab pages) are left
// out. A channel answered as its tabs, each a list of its own, gives the videos of its videos
// tab (else of its first tab).
// Takes some 0.2 s for 5,000 entries (6.5 MB, debug build): run it off the window thread.
PlaylistListing parsePlaylistListing(const QByteArray& answer, const ListAddress& list);

// A failed listing of list: what the resolver's standard error means, and the plain message
// naming the address (with detail, the resolver's last error line, when nothing was recognised).
PlaylistListing failedListing(const ListAddress& list, const QString& standardError, const QString& detail);
// A failed listing with a known cause (Empty, or ResolverFailed with why as detail).
PlaylistListing failedListing(const ListAddress& list, ListingFailure failure, const QString& detail = {});
