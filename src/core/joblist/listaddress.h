#pragma once

#include <QString>

#include <optional>

// What kind of list an address names: its entries are listed the same way, but the window may
// word them differently (a mix never ends, an album has a fixed order of tracks).
enum class ListKind {
    Playlist, // a user's or the service's playlist (PL..., UU..., ...)
    Mix, // an endless list the service makes from one video (RD...)
    Album, // a music album (OLAK5uy_...)
    Channel, // a channel's videos, shorts or live tab
};

// An address that names a list of videos rather than (or besides) one video.
struct ListAddress {
    ListKind kind = ListKind::Playlist;
    // The address to list: https://www.youtube.com/playlist?list=ID for playlists and albums, the
    // watch address with its list for a mix (the service makes a mix only around a video), the
    // videos tab (or the tab given) of a channel.
    QString listAddress;
    // The watch address (https://www.youtube.com/watch?v=ID) when the text was a video page that
    // also carried a list, so that the window can ask which of the two is meant; empty otherwise.
    QString videoAddress;
};

// The list a pasted text names, with or without scheme, host letters in any case: playlist
// pages on youtube.com and its subdomains (www., m., music.), watch pages (and youtu.be share
// links) that carry list=, and channel pages (/@handle, /channel/UC..., /c/name, /user/name,
// bare or with their videos, shorts or live tab; a bare channel means its videos tab). Nothing
// for any other text: look-alike hosts (youtube.com.example.net, www.youtube.evil.example), a
// user part or a port, other channel tabs (playlists, community) and single videos.
std::optional<ListAddress> classifyListAddress(const QString& text);
