// Reading the resolver's flat listing: titles, order, positions, private and deleted entries
// counted, a channel's tabs, and what the resolver's errors mean.

#include "core/resolve/playlistlisting.h"
#include "tools/fakelistresolver.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds parsePlaylistListing hand-built JSON, made by flatListAnswer or by the tab and entry
// helpers. Each row checks the failure kind, title, kept ids, titles, 1-based positions and
// skipped count that come back. A second table passes resolver standard-error text to
// failedListing, checking the failure kind chosen and that the message quotes the list address
// along with a key phrase. No process is run: both tests call the parsing functions directly on
// the same playlist address.
Q_DECLARE_METATYPE(ListingFailure)

class TestPlaylistListing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheAnswer_data();
    void readsTheAnswer();
    void errorsAreClassified_data();
    void errorsAreClassified();
};

namespace {

const ListAddress playlist { ListKind::Playlist, u"https://www.youtube.com/playlist?list=PLtest"_s, {} };

// Builds one channel tab as a nested playlist object with a title, a webpage_url and comma-joined
// entries. Strings are pasted in unescaped, so callers pass only plain text.
QByteArray tab(const char* title, const char* address, const QByteArray& entries)
{
    return R"({"_type": "playlist", "title": ")" + QByteArray(title) + R"(", "webpage_url": ")" + address
        + R"(", "entries": [)" + entries + "]}";
}

// Builds a flat url entry whose url is the watch address of id. readsTheAnswer expects every
// parsed video address in that same form.
QByteArray entry(const char* id, const char* title)
{
    return R"({"_type": "url", "ie_key": "Youtube", "id": ")" + QByteArray(id)
        + R"(", "url": "https://www.youtube.com/watch?v=)" + id + R"(", "title": ")" + title + R"("})";
}

} // namespace

void TestPlaylistListing::readsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<ListingFailure>("failure");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("titles");
    // Positions are the 1-based places in the answer's own order, so skipped entries leave gaps in
    // them.
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<int>("skipped");

    // There are six entries, two marked private and one titled [Deleted video] with no status.
    // Entry 5 has an ordinary title but a private status and is still skipped. That keeps entries
    // 1, 3 and 6, gives a skipped count of 3, and shows an id containing - and _ is accepted.
    QTest::newRow("yt-dlp playlist, private and deleted entries counted")
        << flatListAnswer(u"PLtest"_s, u"Road Trip \"Mix\" – 2024"_s,
               { { u"aaaaaaaaaa1"_s, u"First Song"_s, u"public"_s },
                   { u"aaaaaaaaaa2"_s, u"[Private video]"_s, u"private"_s },
                   { u"aaaaaaaaaa3"_s, u"Third / Song: Live"_s, {} },
                   { u"aaaaaaaaaa4"_s, u"[Deleted video]"_s, {} },
                   { u"aaaaaaaaaa5"_s, u"Hidden"_s, u"private"_s }, { u"aaaaaa-_aa6"_s, u"Sixth"_s, u"unlisted"_s } })
        << ListingFailure::None << u"Road Trip \"Mix\" – 2024"_s
        << QStringList { u"aaaaaaaaaa1"_s, u"aaaaaaaaaa3"_s, u"aaaaaa-_aa6"_s }
        << QStringList { u"First Song"_s, u"Third / Song: Live"_s, u"Sixth"_s } << QList<int> { 1, 3, 6 } << 3;
    // With the last argument false the answer has no playlist_index, as the row name says. The
    // deleted first entry is skipped, and Two keeps its place in the entries array, position 2.
    QTest::newRow("without playlist_index the place in the list counts")
        << flatListAnswer(u"PLtest"_s, u"Plain"_s,
               { { u"bbbbbbbbbb1"_s, u"[Deleted video]"_s, {} }, { u"bbbbbbbbbb2"_s, u"Two"_s, {} } }, false)
        << ListingFailure::None << u"Plain"_s << QStringList { u"bbbbbbbbbb2"_s } << QStringList { u"Two"_s }
        << QList<int> { 2 } << 1;
    // The first entry has no id field, only a bare id as its url; the second has both. Either way
    // the id is read, and the address is built as a watch URL from it.
    QTest::newRow("youtube-dl names entries by their bare id")
        << QByteArray(R"({"_type": "playlist", "id": "PLtest", "title": "Old", "entries": [)"
                      R"({"_type": "url", "ie_key": "Youtube", "url": "ccccccccc_1", "title": "One"},)"
                      R"({"_type": "url", "ie_key": "Youtube", "id": "ccccccccc-2", "url": "ccccccccc-2", "title": "Two"}]})")
        << ListingFailure::None << u"Old"_s << QStringList { u"ccccccccc_1"_s, u"ccccccccc-2"_s }
        << QStringList { u"One"_s, u"Two"_s } << QList<int> { 1, 2 } << 0;
    // When title is absent, the list title falls back to playlist_title.
    QTest::newRow("playlist_title when there is no title")
        << QByteArray(R"({"_type": "playlist", "playlist_title": "From the entries", "entries": [)"
            + entry("ddddddddd01", "One") + "]}")
        << ListingFailure::None << u"From the entries"_s << QStringList { u"ddddddddd01"_s }
        << QStringList { u"One"_s } << QList<int> { 1 } << 0;
    // The entries here are tabs. The videos tab is chosen even though the Live tab comes before
    // it, positions start again at 1 inside it, and the outer title is kept.
    QTest::newRow("channel tabs give the videos tab")
        << QByteArray(R"({"_type": "playlist", "title": "Some Artist", "entries": [)"
            + tab("Some Artist - Live", "https://www.youtube.com/@a/streams", entry("eeeeeeeee01", "Live"))
            + "," + tab("Some Artist - Videos", "https://www.youtube.com/@a/videos",
                entry("eeeeeeeee02", "Video A") + "," + entry("eeeeeeeee03", "Video B"))
            + "]}")
        << ListingFailure::None << u"Some Artist"_s << QStringList { u"eeeeeeeee02"_s, u"eeeeeeeee03"_s }
        << QStringList { u"Video A"_s, u"Video B"_s } << QList<int> { 1, 2 } << 0;
    // When no videos tab exists, the only tab, Shorts, supplies the rows.
    QTest::newRow("channel tabs without a videos tab give the first")
        << QByteArray(R"({"_type": "playlist", "title": "Some Artist", "entries": [)"
            + tab("Some Artist - Shorts", "https://www.youtube.com/@a/shorts", entry("fffffffff01", "Short")) + "]}")
        << ListingFailure::None << u"Some Artist"_s << QStringList { u"fffffffff01"_s } << QStringList { u"Short"_s }
        << QList<int> { 1 } << 0;
    // The channel-link entry is neither a video nor counted as skipped, so skipped stays 0. The
    // real entry still keeps position 2, its place in the array.
    QTest::newRow("entries that are no video are left out")
        << QByteArray(R"({"_type": "playlist", "title": "Tabs", "entries": [)"
                      R"({"_type": "url", "url": "https://www.youtube.com/@a/videos", "id": "UCuAXFkgsw1L7xaCfnd5JJOw"},)"
            + entry("ggggggggg01", "Real") + "]}")
        << ListingFailure::None << u"Tabs"_s << QStringList { u"ggggggggg01"_s } << QStringList { u"Real"_s }
        << QList<int> { 2 } << 0;
    // Private entries alone give Empty, yet the title is still read and all 2 entries are counted
    // as skipped.
    QTest::newRow("only private entries: empty, still counted")
        << flatListAnswer(u"PLtest"_s, u"Secret"_s,
               { { u"hhhhhhhhhh1"_s, u"[Private video]"_s, u"private"_s },
                   { u"hhhhhhhhhh2"_s, u"[Private video]"_s, u"private"_s } })
        << ListingFailure::Empty << u"Secret"_s << QStringList() << QStringList() << QList<int>() << 2;
    QTest::newRow("no entries") << QByteArray(R"({"_type": "playlist", "title": "Nothing", "entries": []})")
                                << ListingFailure::Empty << u"Nothing"_s << QStringList() << QStringList()
                                << QList<int>() << 0;
    // A title of a megabyte would be laid out at every repaint of the list: titles are cut to a
    // thousand characters, never inside a character.
    const QString longTitle = QString(1000 * 1000, u'x');
    // This title is 999 y characters, then a character outside the BMP that takes UTF-16 units 999
    // and 1000. A cut at 1000 units would split that character, so the expected title stops at the
    // 999 y.
    const QString emojiAtTheCut = QString(999, u'y') + u"\U0001F3B5"_s + QString(10, u'y');
    // A title of a million x comes back as the first 1000 of them, both for the list and for the
    // first entry.
    QTest::newRow("titles of a megabyte are cut")
        << flatListAnswer(u"PLtest"_s, longTitle,
               { { u"jjjjjjjjjj1"_s, longTitle, {} }, { u"jjjjjjjjjj2"_s, emojiAtTheCut, {} } })
        << ListingFailure::None << QString(1000, u'x') << QStringList { u"jjjjjjjjjj1"_s, u"jjjjjjjjjj2"_s }
        << QStringList { QString(1000, u'x'), QString(999, u'y') } << QList<int> { 1, 2 } << 0;
    QTest::newRow("not JSON") << QByteArray("ERROR: something\n") << ListingFailure::ResolverFailed << QString()
                              << QStringList() << QStringList() << QList<int>() << 0;
    // left(60) keeps only the first 60 bytes of a valid answer, leaving the JSON cut off
    // mid-object; this must fail like any text that is not JSON.
    QTest::newRow("cut short") << flatListAnswer(u"PLtest"_s, u"Cut"_s, { { u"iiiiiiiiii1"_s, u"One"_s, {} } }).left(60)
                               << ListingFailure::ResolverFailed << QString() << QStringList() << QStringList()
                               << QList<int>() << 0;
}

void TestPlaylistListing::readsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(ListingFailure, failure);
    QFETCH(QString, title);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, positions);
    QFETCH(int, skipped);

    // The raw bytes and the address go in; the address is copied into the listing and into any
    // failure message.
    const PlaylistListing listing = parsePlaylistListing(answer, playlist);
    QCOMPARE(listing.failure, failure);
    // A message is present exactly when the row expects a failure, and absent on success.
    QCOMPARE(listing.message.isEmpty(), failure == ListingFailure::None);
    if (failure != ListingFailure::None)
        QVERIFY2(listing.message.contains(playlist.listAddress), qPrintable(listing.message));
    QCOMPARE(listing.title, title);
    QCOMPARE(listing.listAddress, playlist.listAddress);
    QCOMPARE(listing.skipped, skipped);
    QStringList gotIds, gotTitles, addresses;
    QList<int> gotPositions;
    for (const ListedVideo& video : listing.videos) {
        gotIds << video.videoId;
        gotTitles << video.title;
        gotPositions << video.position;
        // Whatever url form the answer used, each video's address must be the watch URL built from
        // its id.
        QCOMPARE(video.address, u"https://www.youtube.com/watch?v="_s + video.videoId);
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotPositions, positions);
}

void TestPlaylistListing::errorsAreClassified_data()
{
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<ListingFailure>("failure");
    QTest::addColumn<QString>("messageHolds");

    // Three phrasings, YouTube said ... does not exist, a channel that does not exist and HTTP
    // Error 404, all map to NotFound with the same does not exist wording.
    QTest::newRow("playlist does not exist")
        << u"ERROR: [youtube:tab] PLtest: YouTube said: The playlist does not exist."_s << ListingFailure::NotFound
        << u"does not exist"_s;
    QTest::newRow("channel does not exist")
        << u"ERROR: [youtube:tab] @nobody: This channel does not exist."_s << ListingFailure::NotFound
        << u"does not exist"_s;
    QTest::newRow("HTTP 404") << u"ERROR: [youtube:tab] @nobody: Unable to download API page: HTTP Error 404: Not Found"_s
                              << ListingFailure::NotFound << u"does not exist"_s;
    // The WARNING line before the ERROR line does not hide it. A private playlist and a sign-in
    // request both map to Private.
    QTest::newRow("private playlist")
        << u"WARNING: retrying\nERROR: [youtube:tab] PLtest: YouTube said: This playlist is private."_s
        << ListingFailure::Private << u"is private"_s;
    QTest::newRow("sign in needed") << u"ERROR: [youtube:tab] WL: Sign in to see this list; use --cookies"_s
                                    << ListingFailure::Private << u"is private"_s;
    // An error that is not recognised keeps its own text in a ResolverFailed message.
    QTest::newRow("network failure keeps the error line")
        << u"ERROR: Unable to download webpage: Temporary failure in name resolution"_s
        << ListingFailure::ResolverFailed << u"Temporary failure in name resolution"_s;
}

void TestPlaylistListing::errorsAreClassified()
{
    QFETCH(QString, standardError);
    QFETCH(ListingFailure, failure);
    QFETCH(QString, messageHolds);
    const QString lastLine = standardError.split(u'\n').constLast();
    // failedListing receives the whole standard error and, separately, its last line. In the
    // private row that last line is the ERROR line that follows the WARNING.
    const PlaylistListing listing = failedListing(playlist, standardError, lastLine);
    QCOMPARE(listing.failure, failure);
    QVERIFY(!listing.ok());
    QVERIFY2(listing.message.contains(playlist.listAddress) && listing.message.contains(messageHolds),
        qPrintable(listing.message));
    QVERIFY(listing.videos.isEmpty());
}

QTEST_GUILESS_MAIN(TestPlaylistListing)
#include "tst_playlistlisting.moc"
