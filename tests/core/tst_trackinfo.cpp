// The song, artist, album and year a converted file is tagged with, from the resolver's fields
// and the video's title and channel.

#include "core/music/trackinfo.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that fails to parse, or that is not a JSON object, gives an empty object here, which reads
// as a resolver that reported no fields.
QJsonObject jsonObject(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// Sets only title and channel. The last test in albumTrackNumberAndComment shows that a video
// built this way gives no album and track number 0.
VideoDescription videoNamed(const QString& title, const QString& channel = {})
{
    VideoDescription video;
    video.title = title;
    video.channel = channel;
    return video;
}

} // namespace

// Each test turns resolver JSON into ResolverTrackFields with resolverTrackFields, then merges
// those fields with a VideoDescription through trackInfoFor and checks the resulting tags.
class TestTrackInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromTitleChannelAndResolver_data();
    void fromTitleChannelAndResolver();
    void yearRules_data();
    void yearRules();
    void albumTrackNumberAndComment();
    void thumbnailChoice_data();
    void thumbnailChoice();
    void resolverFieldsRead();
};

// Each row gives a video title, a channel and resolver JSON, and the expected title and artist
// tags. The rows below set out the rules for splitting the title, dropping notes and choosing the
// artist.
void TestTrackInfo::fromTitleChannelAndResolver_data()
{
    QTest::addColumn<QString>("videoTitle");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QByteArray>("resolverJson");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");

    // Split at " - ": the left part is the artist and the right part the title. The trailing
    // "(Official Video)" is dropped.
    QTest::newRow("artist and title with a marketing note")
        << QStringLiteral("Orla Finch - Quiet Harbour (Official Video)") << QStringLiteral("Orla Finch")
        << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // The resolver's track and artist are used as given: "(2023 Mix)" stays, and the artist
    // replaces both the title's left part and the channel "Some Label".
    QTest::newRow("resolver names track and artist")
        << QStringLiteral("Orla Finch - Quiet Harbour (Official Video)") << QStringLiteral("Some Label")
        << QByteArray(R"j({"track": "Quiet Harbour (2023 Mix)", "artist": "Orla Finch & The Tides"})j")
        << QStringLiteral("Quiet Harbour (2023 Mix)") << QStringLiteral("Orla Finch & The Tides");
    // The en dash and the em dash split just as a hyphen does, as long as spaces surround them.
    QTest::newRow("en dash") << QStringLiteral("Orla Finch \u2013 Quiet Harbour") << QStringLiteral("c")
                             << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    QTest::newRow("em dash") << QStringLiteral("Orla Finch \u2014 Quiet Harbour") << QStringLiteral("c")
                             << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // Only the first separator splits, so "Quiet Harbour - Live at Vicar Street" stays whole as
    // the title.
    QTest::newRow("two separators: the first splits")
        << QStringLiteral("Orla Finch - Quiet Harbour - Live at Vicar Street") << QStringLiteral("c")
        << QByteArray("{}") << QStringLiteral("Quiet Harbour - Live at Vicar Street") << QStringLiteral("Orla Finch");
    // "Jay-Z" has no spaces around its dash, so nothing splits and the channel "Mixes" becomes the
    // artist.
    QTest::newRow("dash without spaces is part of a name")
        << QStringLiteral("Jay-Z Tribute Mix") << QStringLiteral("Mixes") << QByteArray("{}")
        << QStringLiteral("Jay-Z Tribute Mix") << QStringLiteral("Mixes");
    // Notes are matched in any case, and a run of several at the end is removed entirely:
    // "(OFFICIAL MUSIC VIDEO) [HD] (4k)" all go.
    QTest::newRow("several notes in a row, any case")
        << QStringLiteral("Orla Finch - Quiet Harbour (OFFICIAL MUSIC VIDEO) [HD] (4k)") << QStringLiteral("c")
        << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    QTest::newRow("lyric video, audio, visualizer, mv")
        << QStringLiteral("Orla Finch - Quiet Harbour [Official Lyric Video] (Audio) (Visualizer) [MV]")
        << QStringLiteral("c") << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    QTest::newRow("lyrics and official audio")
        << QStringLiteral("Orla Finch - Quiet Harbour (Lyrics) (Official Audio)") << QStringLiteral("c")
        << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // "(Live)" names a version and stays; only the marketing note after it is removed.
    QTest::newRow("version notes kept")
        << QStringLiteral("Orla Finch - Quiet Harbour (Live) (Official Video)") << QStringLiteral("c")
        << QByteArray("{}") << QStringLiteral("Quiet Harbour (Live)") << QStringLiteral("Orla Finch");
    QTest::newRow("remix, acoustic, feat., remastered kept")
        << QStringLiteral("Orla Finch - Quiet Harbour (feat. Ben Ash) [Acoustic] (Remix) (Remastered)")
        << QStringLiteral("c") << QByteArray("{}")
        << QStringLiteral("Quiet Harbour (feat. Ben Ash) [Acoustic] (Remix) (Remastered)") << QStringLiteral("Orla Finch");
    // A note counts only at the end of the title; with "Part 2" after it, "(Official Video)" is
    // kept.
    QTest::newRow("a note in the middle stays")
        << QStringLiteral("Orla Finch - Quiet Harbour (Official Video) Part 2") << QStringLiteral("c")
        << QByteArray("{}") << QStringLiteral("Quiet Harbour (Official Video) Part 2") << QStringLiteral("Orla Finch");
    // With no separator the channel becomes the artist, and the trailing note is still removed
    // from the title.
    QTest::newRow("no separator: the channel is the artist")
        << QStringLiteral("Quiet Harbour (Official Audio)") << QStringLiteral("Orla Finch") << QByteArray("{}")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // A channel ending in " - Topic" loses that ending, so "Orla Finch - Topic" gives "Orla
    // Finch".
    QTest::newRow("topic channel") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch - Topic")
                                   << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // A trailing "VEVO" is cut with nothing put in its place: "OrlaFinchVEVO" gives "OrlaFinch",
    // not "Orla Finch".
    QTest::newRow("vevo channel") << QStringLiteral("Quiet Harbour [HD]") << QStringLiteral("OrlaFinchVEVO")
                                  << QByteArray("{}") << QStringLiteral("Quiet Harbour") << QStringLiteral("OrlaFinch");
    // Cutting "VEVO" here would leave an empty artist, so the channel stays as it is.
    QTest::newRow("channel that is only VEVO stays")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("VEVO") << QByteArray("{}")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("VEVO");
    // Removing the note would leave an empty title, so the title stays as it is.
    QTest::newRow("a title that is only a note stays")
        << QStringLiteral("(Official Video)") << QStringLiteral("Orla Finch") << QByteArray("{}")
        << QStringLiteral("(Official Video)") << QStringLiteral("Orla Finch");
    // The row's channel is empty, so the resolver's channel is used and loses its " - Topic"
    // ending in the same way.
    QTest::newRow("channel from the resolver when the row has none")
        << QStringLiteral("Quiet Harbour") << QString() << QByteArray(R"j({"channel": "Orla Finch - Topic"})j")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // With no channel from either side, the resolver's uploader becomes the artist.
    QTest::newRow("uploader when there is no channel")
        << QStringLiteral("Quiet Harbour") << QString() << QByteArray(R"j({"uploader": "Orla Finch"})j")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    QTest::newRow("Japanese") << QStringLiteral("YOASOBI - 夜に駆ける (Official Music Video)") << QStringLiteral("c")
                              << QByteArray("{}") << QStringLiteral("夜に駆ける") << QStringLiteral("YOASOBI");
    // Only the bracketed "[MV]" counts as a note; the full-width "【MV】" stays part of the title. "
    // / " is not a separator, so the channel is the artist unchanged.
    QTest::newRow("Japanese without separator")
        << QStringLiteral("夜に駆ける【MV】 [MV]") << QStringLiteral("Ayase / YOASOBI") << QByteArray("{}")
        << QStringLiteral("夜に駆ける【MV】") << QStringLiteral("Ayase / YOASOBI");
    QTest::newRow("Cyrillic") << QStringLiteral("Кино \u2014 Группа крови (Official Audio)") << QStringLiteral("c")
                              << QByteArray("{}") << QStringLiteral("Группа крови") << QStringLiteral("Кино");
    QTest::newRow("Arabic") << QStringLiteral("فيروز - كيفك إنت (Lyrics)") << QStringLiteral("c")
                            << QByteArray("{}") << QStringLiteral("كيفك إنت") << QStringLiteral("فيروز");
    // Several resolver artists are joined with ", " into one tag.
    QTest::newRow("artists joined") << QStringLiteral("Orla Finch - Quiet Harbour") << QStringLiteral("c")
                                    << QByteArray(R"j({"artists": ["Orla Finch", "Ben Ash"]})j")
                                    << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch, Ben Ash");
    // The order of precedence is artist, then artists, then creator. The title "x" has no
    // separator, so the title stays "x".
    QTest::newRow("artist before artists")
        << QStringLiteral("x") << QStringLiteral("c")
        << QByteArray(R"j({"artist": "Orla Finch", "artists": ["Ben Ash"], "creator": "Cat"})j") << QStringLiteral("x")
        << QStringLiteral("Orla Finch");
    // creator stands in for a missing artist and still wins over the artist split from the title.
    QTest::newRow("creator when no artist")
        << QStringLiteral("Orla Finch - Quiet Harbour") << QStringLiteral("c") << QByteArray(R"j({"creator": "Orla F."})j")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla F.");
    // A resolver track alone sets only the title; the artist still comes from the left part of the
    // title.
    QTest::newRow("track alone: the artist still comes from the title")
        << QStringLiteral("Orla Finch - Quiet Harbour (Official Video)") << QStringLiteral("c")
        << QByteArray(R"j({"track": "Quiet Harbour"})j") << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
    // A null track, a numeric artist, artists given as a string instead of a list and an empty
    // creator all count as absent, so the split title decides both tags.
    QTest::newRow("null and mistyped fields are missing")
        << QStringLiteral("Orla Finch - Quiet Harbour") << QStringLiteral("c")
        << QByteArray(R"j({"track": null, "artist": 7, "artists": "Ben Ash", "creator": ""})j")
        << QStringLiteral("Quiet Harbour") << QStringLiteral("Orla Finch");
}

void TestTrackInfo::fromTitleChannelAndResolver()
{
    QFETCH(QString, videoTitle);
    QFETCH(QString, channel);
    QFETCH(QByteArray, resolverJson);
    // The same two steps the program takes: read the resolver's fields, then merge them with the
    // video row.
    const TrackInfo track = trackInfoFor(resolverTrackFields(jsonObject(resolverJson)), videoNamed(videoTitle, channel));
    QTEST(track.title, "title");
    QTEST(track.artist, "artist");
}

// Year rules: a numeric release_year comes first, then release_date, then upload_date. A date
// gives its year only when it is the eight-digit YYYYMMDD form, so "20190305" gives 2019. 0 means
// no year is known.
void TestTrackInfo::yearRules_data()
{
    QTest::addColumn<QByteArray>("resolverJson");
    QTest::addColumn<int>("year");
    QTest::newRow("nothing known") << QByteArray("{}") << 0;
    QTest::newRow("upload date") << QByteArray(R"j({"upload_date": "20190305"})j") << 2019;
    QTest::newRow("release date before upload date")
        << QByteArray(R"j({"release_date": "20010101", "upload_date": "20190305"})j") << 2001;
    QTest::newRow("release year before both")
        << QByteArray(R"j({"release_year": 1987, "release_date": "20010101", "upload_date": "20190305"})j") << 1987;
    // "2001" is not a full eight-digit date, so the lookup moves on to the upload date.
    QTest::newRow("malformed release date: the upload date")
        << QByteArray(R"j({"release_date": "2001", "upload_date": "20190305"})j") << 2019;
    // release_year must be a JSON number; the text "1987" is skipped.
    QTest::newRow("release year as text is no year")
        << QByteArray(R"j({"release_year": "1987", "upload_date": "20190305"})j") << 2019;
    QTest::newRow("garbage date") << QByteArray(R"j({"upload_date": "yesterday"})j") << 0;
}

void TestTrackInfo::yearRules()
{
    QFETCH(QByteArray, resolverJson);
    QTEST(trackInfoFor(resolverTrackFields(jsonObject(resolverJson)), videoNamed(QStringLiteral("t"))).year, "year");
}

void TestTrackInfo::albumTrackNumberAndComment()
{
    // Brace order: title, channel, address, list name, place in the list. The checks below read
    // these back as the title, comment, album and track number.
    const VideoDescription video{ QStringLiteral("Orla Finch - Quiet Harbour"), QStringLiteral("Orla Finch"),
        QStringLiteral("https://www.youtube.com/watch?v=abc"), QStringLiteral("Harbour Songs"), 4 };
    // With no resolver fields, the list name becomes the album, the place in the list becomes the
    // track number, and the address becomes the comment.
    const TrackInfo fromPlaylist = trackInfoFor({}, video);
    QCOMPARE(fromPlaylist.album, QStringLiteral("Harbour Songs"));
    QCOMPARE(fromPlaylist.trackNumber, 4);
    QCOMPARE(fromPlaylist.comment, QStringLiteral("https://www.youtube.com/watch?v=abc"));

    // The resolver's album wins; the place in the list the user converts numbers the track.
    const ResolverTrackFields onAnAlbum = resolverTrackFields(jsonObject(R"j({"album": "Tides", "track_number": 2})j"));
    const TrackInfo fromResolver = trackInfoFor(onAnAlbum, video);
    QCOMPARE(fromResolver.album, QStringLiteral("Tides"));
    QCOMPARE(fromResolver.trackNumber, 4);
    // Without a place in a list, the resolver's track_number is used: 2 here, against 4 above when
    // the video came from the list.
    const TrackInfo outsideAList = trackInfoFor(onAnAlbum, videoNamed(QStringLiteral("Quiet Harbour")));
    QCOMPARE(outsideAList.album, QStringLiteral("Tides"));
    QCOMPARE(outsideAList.trackNumber, 2);

    // A resolver that prints the address alone: the list still gives album and track.
    const TrackInfo plain = plainTrackInfo(video);
    QCOMPARE(plain.title, QStringLiteral("Orla Finch - Quiet Harbour"));
    QCOMPARE(plain.album, QStringLiteral("Harbour Songs"));
    QCOMPARE(plain.trackNumber, 4);
    QCOMPARE(plain.comment, QStringLiteral("https://www.youtube.com/watch?v=abc"));

    const TrackInfo single = trackInfoFor({}, videoNamed(QStringLiteral("Quiet Harbour")));
    QCOMPARE(single.album, QString());
    QCOMPARE(single.trackNumber, 0);
}

// Choosing the cover picture: among the listed thumbnails, the one with the largest width times
// height wins; otherwise the last listed one is taken, or the single "thumbnail" field when there
// is no list.
void TestTrackInfo::thumbnailChoice_data()
{
    QTest::addColumn<QByteArray>("resolverJson");
    QTest::addColumn<QUrl>("thumbnail");
    QTest::newRow("none") << QByteArray("{}") << QUrl();
    QTest::newRow("single") << QByteArray(R"j({"thumbnail": "https://i.ytimg.com/vi/abc/maxresdefault.jpg"})j")
                            << QUrl(QStringLiteral("https://i.ytimg.com/vi/abc/maxresdefault.jpg"));
    // Areas: b is 1280×720 = 921600, c is 640×480 = 307200 and a is 120×90 = 10800. d has no size,
    // so even though it comes last it loses to b, and the single thumbnail field loses to the
    // list.
    QTest::newRow("largest area wins over list order") << QByteArray(R"j({"thumbnail": "https://x/t.jpg", "thumbnails": [
            {"url": "https://x/a.jpg", "width": 120, "height": 90},
            {"url": "https://x/b.webp", "width": 1280, "height": 720},
            {"url": "https://x/c.jpg", "width": 640, "height": 480},
            {"url": "https://x/d.jpg"}]})j") << QUrl(QStringLiteral("https://x/b.webp"));
    QTest::newRow("no sizes: the last") << QByteArray(R"j({"thumbnails": [{"url": "https://x/a.jpg"},
            {"url": "https://x/b.jpg"}]})j") << QUrl(QStringLiteral("https://x/b.jpg"));
    // file: and qrc: addresses are dropped whatever their size, so the 1×1 http picture is all
    // that is left.
    QTest::newRow("local and odd addresses are never fetched")
        << QByteArray(R"j({"thumbnail": "file:///etc/passwd", "thumbnails": [
            {"url": "file:///etc/shadow", "width": 9000, "height": 9000},
            {"url": "qrc:/x.png"}, {"url": "http://x/a.jpg", "width": 1, "height": 1}]})j")
        << QUrl(QStringLiteral("http://x/a.jpg"));
    // Once the only address is rejected, the result is an empty QUrl rather than the local file.
    QTest::newRow("only a local address") << QByteArray(R"j({"thumbnail": "file:///etc/passwd"})j") << QUrl();
}

void TestTrackInfo::thumbnailChoice()
{
    QFETCH(QByteArray, resolverJson);
    QTEST(resolverTrackFields(jsonObject(resolverJson)).thumbnail, "thumbnail");
}

// resolverTrackFields only reads and trims: " Quiet Harbour " loses its spaces, but the channel
// keeps " - Topic" and the dates stay text. Those rules apply later, in trackInfoFor.
void TestTrackInfo::resolverFieldsRead()
{
    const ResolverTrackFields fields = resolverTrackFields(jsonObject(R"j({
        "title": "Orla Finch - Quiet Harbour (Official Video)", "track": " Quiet Harbour ", "artist": "Orla Finch",
        "artists": ["Orla Finch", "Ben Ash"], "creator": "OF", "album": "Tides", "track_number": 3,
        "release_year": 2021, "release_date": "20210402", "upload_date": "20210405",
        "channel": "Orla Finch - Topic", "uploader": "Orla Finch - Topic"})j"));
    QCOMPARE(fields.track, QStringLiteral("Quiet Harbour"));
    QCOMPARE(fields.artist, QStringLiteral("Orla Finch"));
    QCOMPARE(fields.artists, QStringList({ QStringLiteral("Orla Finch"), QStringLiteral("Ben Ash") }));
    QCOMPARE(fields.creator, QStringLiteral("OF"));
    QCOMPARE(fields.album, QStringLiteral("Tides"));
    QCOMPARE(fields.trackNumber, 3);
    QCOMPARE(fields.releaseYear, 2021);
    QCOMPARE(fields.releaseDate, QStringLiteral("20210402"));
    QCOMPARE(fields.uploadDate, QStringLiteral("20210405"));
    QCOMPARE(fields.channel, QStringLiteral("Orla Finch - Topic"));
    QCOMPARE(fields.uploader, QStringLiteral("Orla Finch - Topic"));
}

QTEST_GUILESS_MAIN(TestTrackInfo)
#include "tst_trackinfo.moc"
