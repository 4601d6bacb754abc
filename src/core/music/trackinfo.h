#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// What a music player shows for one converted file: the song, who made it, the album, the year,
// its place on the album and, as the comment, the page it came from. 0 stands for an unknown year
// or track number, an empty text for an unknown field.
struct TrackInfo {
    QString title;
    QString artist;
    QString album;
    int year = 0;
    int trackNumber = 0;
    QString comment;
};

// The music fields the resolver reports for a video (yt-dlp's names); any may be missing. A
// music video on YouTube Music names its track, artists and album; an ordinary upload names only
// its channel and upload date.
struct ResolverTrackFields {
    QString track;
    QString artist;
    QStringList artists;
    QString creator;
    QString album;
    int trackNumber = 0;
    int releaseYear = 0;
    QString releaseDate; // YYYYMMDD
    QString uploadDate;  // YYYYMMDD
    QString channel;
    QString uploader;
    // The largest picture the resolver offers for the video; empty when none (or not http(s)).
    QUrl thumbnail;
};

// Reads the music fields out of the object the resolver prints for one video with -j
// (--dump-json). Missing, null or mistyped fields stay empty. The thumbnail is the largest of
// "thumbnails" by width x height, else the last one listed (the resolver lists them worst
// first), else "thumbnail"; only http and https addresses count, since the address is fetched.
ResolverTrackFields resolverTrackFields(const QJsonObject& video);

// What the row knows of its video besides the resolver.
struct VideoDescription {
    QString title;       // the video's title, as the job list shows it
    QString channel;     // the channel's name; the resolver's channel or uploader when empty
    QString pageAddress; // becomes the comment
    QString playlistTitle;     // the album when the resolver names none
    int playlistPosition = 0;  // the track number, before the resolver's; 0 outside a playlist
};

// The track information of one video. Each field the resolver names wins; the others come from
// the video title split at its first " - " (or en or em dash with spaces around it): the artist
// before, the title after, with a trailing marketing note in brackets ("(Official Video)",
// "[HD]"...) removed and notes naming a version ("(Live)", "(Remix)", "(feat. X)") kept. A title
// without such a separator is the song's title, and the channel names the artist, without the
// " - Topic" and "VEVO" YouTube adds to music channels' names. The year is the release year, else
// the year of the release date, else of the upload date.
TrackInfo trackInfoFor(const ResolverTrackFields& resolver, const VideoDescription& video);

// The track information when the resolver said nothing of the music (one that prints the
// address alone): the video title as the song's title and the page as the comment, as files
// were always tagged, and a playlist row's list title and place as album and track number.
TrackInfo plainTrackInfo(const VideoDescription& video);

// The parts of a video title alone: the title without its marketing notes and, when the title
// has an artist separator, the artist before it (empty otherwise).
struct SplitVideoTitle {
    QString artist;
    QString title;
};
SplitVideoTitle splitVideoTitle(const QString& videoTitle);

// A channel's name as an artist's: " - Topic" (YouTube's generated music channels) and a trailing
// "VEVO" removed; the name as it is when nothing would be left.
QString artistFromChannel(const QString& channel);
