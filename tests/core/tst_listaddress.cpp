// Which pasted addresses name a list (playlists, mixes, albums, channels), what is listed for
// each, and the look-alikes and single videos that are no list.

#include "core/joblist/listaddress.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registering ListKind with the meta-type system lets addColumn and QFETCH carry the enum inside
// test rows.
Q_DECLARE_METATYPE(ListKind)

class TestListAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each _data slot first to build its rows, then runs the matching slot once per
    // row.
    void listsAreRecognised_data();
    void listsAreRecognised();
    void otherTextsAreNoList_data();
    void otherTextsAreNoList();
};

// Each row holds the pasted text, the expected kind, the address the list is expected to be
// reduced to, and the video address, which stays empty unless the text also names one video.
void TestListAddress::listsAreRecognised_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QString>("listAddress");
    QTest::addColumn<QString>("videoAddress");

    // Every plain playlist row expects this one form: https, the www host, the playlist path and
    // only the list parameter.
    const QString playlist = u"https://www.youtube.com/playlist?list=PLabcDEF_12-3"_s;
    const QStringList prefixes { u""_s, u"www."_s, u"m."_s, u"music."_s, u"http://"_s, u"https://www."_s,
        u"HTTPS://M."_s, u"http://music."_s };
    for (const QString& prefix : prefixes) {
        // Rows are named after their prefix, so the empty prefix gives a row called "playlist "
        // with nothing after it.
        QTest::addRow("playlist %s", qPrintable(prefix))
            << prefix + u"youtube.com/playlist?list=PLabcDEF_12-3"_s << ListKind::Playlist << playlist << QString();
    }
    QTest::newRow("host in capitals") << u"https://WWW.YouTube.COM/playlist?list=PLabcDEF_12-3"_s
                                      << ListKind::Playlist << playlist << QString();
    // The si and feature parameters are dropped whether they stand before or after list.
    QTest::newRow("tracking parameters dropped")
        << u"youtube.com/playlist?si=x1&list=PLabcDEF_12-3&feature=shared"_s << ListKind::Playlist << playlist
        << QString();
    QTest::newRow("blanks around") << u"  www.youtube.com/playlist?list=PLabcDEF_12-3 \n"_s << ListKind::Playlist
                                   << playlist << QString();
    // A UU list is still a playlist here; in these rows only the OLAK5uy id marks an album and
    // only the RD id marks a mix.
    QTest::newRow("uploads list") << u"youtube.com/playlist?list=UU1234567890abcdefghijkl"_s << ListKind::Playlist
                                  << u"https://www.youtube.com/playlist?list=UU1234567890abcdefghijkl"_s << QString();
    QTest::newRow("album") << u"https://music.youtube.com/playlist?list=OLAK5uy_kZ9x8Yw7-V6u"_s << ListKind::Album
                           << u"https://www.youtube.com/playlist?list=OLAK5uy_kZ9x8Yw7-V6u"_s << QString();
    QTest::newRow("mix page") << u"youtube.com/playlist?list=RDdQw4w9WgXcQ"_s << ListKind::Mix
                              << u"https://www.youtube.com/playlist?list=RDdQw4w9WgXcQ"_s << QString();

    // The video address keeps only the v parameter, so index=4 in the next row is dropped.
    const QString video = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
    QTest::newRow("watch with list") << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabcDEF_12-3&index=4"_s
                                     << ListKind::Playlist << playlist << video;
    // Parameter order does not matter: list before v gives the same pair.
    QTest::newRow("list before the video") << u"m.youtube.com/watch?list=PLabcDEF_12-3&v=dQw4w9WgXcQ"_s
                                           << ListKind::Playlist << playlist << video;
    QTest::newRow("music watch with album") << u"music.youtube.com/watch?v=dQw4w9WgXcQ&list=OLAK5uy_kZ9x8Yw7-V6u"_s
                                            << ListKind::Album
                                            << u"https://www.youtube.com/playlist?list=OLAK5uy_kZ9x8Yw7-V6u"_s << video;
    // Unlike a playlist, a mix's list address is the watch address of its video with the list
    // appended, and start_radio is dropped.
    QTest::newRow("mix around a video keeps the video")
        << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=RDdQw4w9WgXcQ&start_radio=1"_s << ListKind::Mix
        << video + u"&list=RDdQw4w9WgXcQ"_s << video;
    // A share link takes its video id from the path and is rewritten into the watch form.
    QTest::newRow("share link with list") << u"youtu.be/dQw4w9WgXcQ?list=PLabcDEF_12-3&si=abc"_s
                                          << ListKind::Playlist << playlist << video;

    // A bare handle, a trailing slash and the featured tab all lead to the videos tab; the shorts
    // and streams tabs are kept as given.
    const QString handleVideos = u"https://www.youtube.com/@SomeArtist/videos"_s;
    QTest::newRow("bare handle means its videos") << u"youtube.com/@SomeArtist"_s << ListKind::Channel
                                                  << handleVideos << QString();
    QTest::newRow("handle with trailing slash") << u"https://www.youtube.com/@SomeArtist/"_s << ListKind::Channel
                                                << handleVideos << QString();
    QTest::newRow("handle home tab") << u"https://m.youtube.com/@SomeArtist/featured"_s << ListKind::Channel
                                     << handleVideos << QString();
    QTest::newRow("handle videos tab") << u"HTTP://YOUTUBE.COM/@SomeArtist/videos?view=0"_s << ListKind::Channel
                                       << handleVideos << QString();
    QTest::newRow("handle shorts tab") << u"youtube.com/@SomeArtist/shorts"_s << ListKind::Channel
                                       << u"https://www.youtube.com/@SomeArtist/shorts"_s << QString();
    QTest::newRow("handle live tab") << u"youtube.com/@SomeArtist/streams"_s << ListKind::Channel
                                     << u"https://www.youtube.com/@SomeArtist/streams"_s << QString();
    // A percent-encoded handle is kept encoded, with /videos appended.
    QTest::newRow("handle in other letters") << u"youtube.com/@m%C3%BAsica"_s << ListKind::Channel
                                             << u"https://www.youtube.com/@m%C3%BAsica/videos"_s << QString();
    QTest::newRow("channel id") << u"www.youtube.com/channel/UCuAXFkgsw1L7xaCfnd5JJOw"_s << ListKind::Channel
                                << u"https://www.youtube.com/channel/UCuAXFkgsw1L7xaCfnd5JJOw/videos"_s << QString();
    QTest::newRow("music channel") << u"https://music.youtube.com/channel/UCuAXFkgsw1L7xaCfnd5JJOw"_s
                                   << ListKind::Channel
                                   << u"https://www.youtube.com/channel/UCuAXFkgsw1L7xaCfnd5JJOw/videos"_s << QString();
    // The /c/ and /user/ forms get /videos appended as well, unless they already end in it.
    QTest::newRow("custom name") << u"youtube.com/c/SomeName/videos"_s << ListKind::Channel
                                 << u"https://www.youtube.com/c/SomeName/videos"_s << QString();
    QTest::newRow("user name") << u"youtube.com/user/someuser"_s << ListKind::Channel
                               << u"https://www.youtube.com/user/someuser/videos"_s << QString();
}

void TestListAddress::listsAreRecognised()
{
    QFETCH(QString, text);
    QFETCH(ListKind, kind);
    QFETCH(QString, listAddress);
    QFETCH(QString, videoAddress);
    // An empty optional means the text names no list; the comparisons below only run once a value
    // is known to be there.
    const std::optional<ListAddress> list = classifyListAddress(text);
    QVERIFY(list.has_value());
    QCOMPARE(list->kind, kind);
    QCOMPARE(list->listAddress, listAddress);
    QCOMPARE(list->videoAddress, videoAddress);
}

// Every row here must give no value at all.
void TestListAddress::otherTextsAreNoList_data()
{
    QTest::addColumn<QString>("text");
    // The host must be exactly the service's own host or one of its listed subdomains, so added
    // prefixes or suffixes are refused.
    QTest::newRow("look-alike subdomain") << u"https://www.youtube.evil.example/playlist?list=PLabc"_s;
    QTest::newRow("look-alike suffix") << u"youtube.com.attacker.test/playlist?list=PLabc"_s;
    QTest::newRow("look-alike prefix") << u"https://notyoutube.com/playlist?list=PLabc"_s;
    QTest::newRow("look-alike channel") << u"www.youtube.com.attacker.test/@SomeArtist"_s;
    // Text containing a user part is refused whichever side of the @ the service's name is on.
    QTest::newRow("user part") << u"https://youtube.com@attacker.test/playlist?list=PLabc"_s;
    QTest::newRow("user part on the service") << u"https://me@www.youtube.com/playlist?list=PLabc"_s;
    // A port or a scheme other than http or https is refused too.
    QTest::newRow("port") << u"https://www.youtube.com:8443/playlist?list=PLabc"_s;
    QTest::newRow("other scheme") << u"ftp://www.youtube.com/playlist?list=PLabc"_s;
    QTest::newRow("look-alike share link") << u"youtu.be.example.net/dQw4w9WgXcQ?list=PLabc"_s;
    QTest::newRow("single video") << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
    QTest::newRow("share link without list") << u"youtu.be/dQw4w9WgXcQ"_s;
    QTest::newRow("playlist without id") << u"youtube.com/playlist"_s;
    // A list id with percent-encoded characters is refused outright rather than passed on.
    QTest::newRow("list id with odd characters") << u"youtube.com/playlist?list=PL%3Cscript%3E"_s;
    // A list parameter only counts on the pages listed above, not on a search page.
    QTest::newRow("list on another page") << u"youtube.com/results?search_query=x&list=PLabc"_s;
    // A malformed video id rejects the whole text instead of just losing the video.
    QTest::newRow("list with a broken video id") << u"youtube.com/watch?v=short&list=PLabc"_s;
    // Channel tabs other than the recognised ones, and paths deeper than one tab, are refused.
    QTest::newRow("channel playlists tab") << u"youtube.com/@SomeArtist/playlists"_s;
    QTest::newRow("channel community tab") << u"youtube.com/@SomeArtist/community"_s;
    QTest::newRow("deeper channel path") << u"youtube.com/@SomeArtist/videos/extra"_s;
    QTest::newRow("bare at sign") << u"youtube.com/@"_s;
    // A channel id must begin with UC and have the full length; the accepted id above has 24
    // characters.
    QTest::newRow("channel id not of a channel") << u"youtube.com/channel/XYuAXFkgsw1L7xaCfnd5JJOw"_s;
    QTest::newRow("channel id too short") << u"youtube.com/channel/UCshort"_s;
    QTest::newRow("custom name missing") << u"youtube.com/c/"_s;
    QTest::newRow("home page") << u"https://www.youtube.com/"_s;
    QTest::newRow("plain words") << u"some words"_s;
    QTest::newRow("empty") << QString();
}

void TestListAddress::otherTextsAreNoList()
{
    QFETCH(QString, text);
    const std::optional<ListAddress> list = classifyListAddress(text);
    // On failure, the message shows the list address that was wrongly produced.
    QVERIFY2(!list.has_value(), qPrintable(list ? list->listAddress : QString()));
}

// QTEST_GUILESS_MAIN builds a main with a QCoreApplication, and the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestListAddress)
#include "tst_listaddress.moc"
