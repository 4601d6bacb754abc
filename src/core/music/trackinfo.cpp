/*
 * Turns the resolver's JSON for one video, plus what the row knows of it, into the tags a
 * converted file gets. The field readers give empty text or 0 for missing or mistyped values.
 * trackInfoFor then fills each tag from the first non-empty source in a fixed order, falling back
 * on the split video title and the channel name.
 */
#include "core/music/trackinfo.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

namespace {

QString textField(const QJsonObject& video, QStringView name)
{
    return video.value(name).toString().trimmed();
}

// Only JSON numbers are read; a string such as "3", null or a missing field gives 0.
int intField(const QJsonObject& video, QStringView name)
{
    const QJsonValue value = video.value(name);
    return value.isDouble() ? value.toInt() : 0;
}

bool isFetchable(const QUrl& address)
{
    return address.isValid() && (address.scheme() == u"http" || address.scheme() == u"https")
        && !address.host().isEmpty();
}

// The strict comparison keeps the earlier of two equal areas. Entries without sizes have area 0
// and never win, but the last fetchable one is remembered as a fallback. For example, with 120x90,
// 1280x720 and one entry without sizes, 1280x720 is chosen.
QUrl largestThumbnail(const QJsonObject& video)
{
    QUrl largest;
    qint64 largestArea = 0;
    QUrl last;
    const QJsonArray thumbnails = video.value(u"thumbnails").toArray();
    for (const QJsonValue& entry : thumbnails) {
        const QJsonObject thumbnail = entry.toObject();
        const QUrl address(thumbnail.value(u"url").toString());
        if (!isFetchable(address))
            continue;
        last = address;
        const qint64 area = qint64(intField(thumbnail, u"width")) * intField(thumbnail, u"height");
        if (area > largestArea) {
            largestArea = area;
            largest = address;
        }
    }
    if (!largest.isEmpty())
        return largest;
    if (!last.isEmpty())
        return last;
    const QUrl single(textField(video, u"thumbnail"));
    return isFetchable(single) ? single : QUrl();
}

// The year of a YYYYMMDD date; 0 when the text is no such date.
int yearOfDate(const QString& date)
{
    // Exactly eight digits are needed: "20190305" gives 2019, while "2019-03-05" or "2019" gives
    // 0.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})\d{4}$)"));
    const QRegularExpressionMatch match = form.match(date);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Brackets at the end of a title that only advertise the upload, several in a row possibly:
// "(Official Music Video) [HD]". Notes that name a version of the song are not in the list.
QString withoutMarketingNotes(QString title)
{
    static const QRegularExpression trailingNote(
        QStringLiteral(R"(\s*[(\[]\s*(?:(?:official\s+)?(?:(?:music|lyrics?|hd|4k)\s+)?(?:video|audio|visuali[sz]er))"
                       R"(|lyrics|hd|4k|mv)\s*[)\]]\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Strips one note per pass from the end, so "Song (Official Music Video) [HD]" loses "[HD]"
    // and then the other note. A match at position 0 means the note is the whole title; it is then
    // kept, so the title never becomes empty.
    for (;;) {
        const QRegularExpressionMatch match = trailingNote.match(title);
        if (!match.hasMatch() || match.capturedStart() == 0)
            return title.trimmed();
        title.truncate(match.capturedStart());
    }
}

QString firstNonEmpty(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty())
            return candidate;
    }
    return {};
}

} // namespace

ResolverTrackFields resolverTrackFields(const QJsonObject& video)
{
    ResolverTrackFields fields;
    fields.track = textField(video, u"track");
    fields.artist = textField(video, u"artist");
    for (const QJsonValue& artist : video.value(u"artists").toArray()) {
        const QString name = artist.toString().trimmed();
        if (!name.isEmpty())
            fields.artists.append(name);
    }
    fields.creator = textField(video, u"creator");
    fields.album = textField(video, u"album");
    fields.trackNumber = intField(video, u"track_number");
    fields.releaseYear = intField(video, u"release_year");
    fields.releaseDate = textField(video, u"release_date");
    fields.uploadDate = textField(video, u"upload_date");
    fields.channel = textField(video, u"channel");
    fields.uploader = textField(video, u"uploader");
    fields.thumbnail = largestThumbnail(video);
    return fields;
}

SplitVideoTitle splitVideoTitle(const QString& videoTitle)
{
    // Whitespace is needed on both sides, so "Jay-Z" is not split. Only the first separator
    // splits: "A - B - C" gives artist "A" and title "B - C".
    static const QRegularExpression separator(QStringLiteral("\\s+[-\u2013\u2014]\\s+"));
    const QString title = videoTitle.trimmed();
    const QRegularExpressionMatch match = separator.match(title);
    if (match.hasMatch()) {
        const QString artist = title.left(match.capturedStart()).trimmed();
        const QString song = withoutMarketingNotes(title.mid(match.capturedEnd()));
        if (!artist.isEmpty() && !song.isEmpty())
            return { artist, song };
    }
    return { {}, withoutMarketingNotes(title) };
}

QString artistFromChannel(const QString& channel)
{
    // " - Topic" needs whitespace before it, and "VEVO" must be at the very end in capitals. For
    // example, "AdeleVEVO" gives "Adele". A channel named just "VEVO" would be emptied, so its
    // trimmed name is returned instead.
    static const QRegularExpression generatedParts(QStringLiteral(R"((?:\s+-\s+Topic|VEVO)$)"));
    QString artist = channel.trimmed();
    artist.remove(generatedParts);
    artist = artist.trimmed();
    return artist.isEmpty() ? channel.trimmed() : artist;
}

TrackInfo trackInfoFor(const ResolverTrackFields& resolver, const VideoDescription& video)
{
    const SplitVideoTitle split = splitVideoTitle(video.title);
    const QString channel = firstNonEmpty({ video.channel.trimmed(), resolver.channel, resolver.uploader });
    TrackInfo track;
    track.title = firstNonEmpty({ resolver.track, split.title });
    // Resolver fields come before anything parsed from the title. The joined "artists" list is
    // used only when the single "artist" is empty.
    track.artist = firstNonEmpty({ resolver.artist, resolver.artists.join(QStringLiteral(", ")), resolver.creator,
        split.artist, artistFromChannel(channel) });
    track.album = firstNonEmpty({ resolver.album, video.playlistTitle.trimmed() });
    track.year = resolver.releaseYear;
    // Zero or negative years fall through, so the order is release year, then release date, then
    // upload date.
    if (track.year <= 0)
        track.year = yearOfDate(resolver.releaseDate);
    if (track.year <= 0)
        track.year = yearOfDate(resolver.uploadDate);
    // A playlist row is numbered by its place in the list the user converts, so that the files
    // of one list play in its order.
    track.trackNumber = video.playlistPosition > 0 ? video.playlistPosition : qMax(resolver.trackNumber, 0);
    track.comment = video.pageAddress;
    return track;
}

// The title is used as given, neither trimmed nor stripped of notes.
TrackInfo plainTrackInfo(const VideoDescription& video)
{
    TrackInfo track;
    track.title = video.title;
    track.album = video.playlistTitle.trimmed();
    track.trackNumber = qMax(video.playlistPosition, 0);
    track.comment = video.pageAddress;
    return track;
}
