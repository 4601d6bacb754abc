// Listing a list with one run of a resolver stand-in: the options per resolver version, the
// rows in list order, failures, cancelling and the limits on time and output.

#include "core/resolve/playlistlister.h"
#include "core/tools/toollookup.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "tools/childprocesses.h"
#include "tools/fakelistresolver.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Runs PlaylistLister against a FakeListResolver script and checks several things: the options it
// passes for each resolver name and version, the rows and skip count it reads back, and failure
// messages that quote the list address. It also checks that cancel ends the whole process group
// with no finished signal, and that the output and time caps end a run. init() builds a fresh
// TestEnvironment before each test row. cleanup() waits until no child process is left, so a test
// that leaves a resolver running fails in its own cleanup. The list() helper turns the finished
// signal into one PlaylistListing that every test then inspects.
Q_DECLARE_METATYPE(ListAddress)
Q_DECLARE_METATYPE(ListingFailure)

class TestPlaylistLister : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listsInOneRun_data();
    void listsInOneRun();
    void failuresNameTheAddress_data();
    void failuresNameTheAddress();
    void cancelLeavesNothing();
    void limitsEndTheRun_data();
    void limitsEndTheRun();
    void realYtDlpTakesTheOptions();

private:
    // Starts a listing and waits for its one outcome.
    PlaylistListing list(PlaylistLister& lister, const ListAddress& address);

    // Replaced for every test row by init() and dropped in cleanup() only after the child
    // processes are gone, so the program and root folders never carry over between rows.
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

// These two addresses are what FakeListResolver is told to answer, and every failure message below
// must quote them.
const ListAddress playlist { ListKind::Playlist, u"https://www.youtube.com/playlist?list=PLtest"_s, {} };
const ListAddress channel { ListKind::Channel, u"https://www.youtube.com/@SomeArtist/videos"_s, {} };

} // namespace

void TestPlaylistLister::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestPlaylistLister::cleanup()
{
    // Polls liveChildProcesses() until it is empty, so a resolver that cancel or a limit failed to
    // end breaks this test rather than a later one.
    QTRY_COMPARE_WITH_TIMEOUT(liveChildProcesses(), QList<qint64>(), eventWaitMs);
    m_env.reset();
}

PlaylistListing TestPlaylistLister::list(PlaylistLister& lister, const ListAddress& address)
{
    QSignalSpy finished(&lister, &PlaylistLister::finished);
    lister.start(address);
    if (!finished.wait(30000))
        return failedListing(address, ListingFailure::ResolverFailed, u"(no outcome)"_s);
    // The short wait gives a second, wrongly emitted finished signal time to arrive, so the count
    // check below can see it. A missing outcome or a doubled one comes back as a ResolverFailed
    // listing whose message then shows up in the caller's failing comparison.
    QTest::qWait(50);
    if (finished.count() != 1)
        return failedListing(address, ListingFailure::ResolverFailed, u"(more than one outcome)"_s);
    // The first argument of the single emission carries the whole PlaylistListing.
    return finished.at(0).at(0).value<PlaylistListing>();
}

void TestPlaylistLister::listsInOneRun_data()
{
    QTest::addColumn<QString>("resolverName");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<ListAddress>("address");
    QTest::addColumn<QStringList>("options");

    // Version 2023.03.04 of yt-dlp and youtube-dl 2021.12.17 both get only these four options. The
    // 2026.01.20 yt-dlp row also expects --no-update, --cache-dir and --encoding utf-8. Every row
    // ends with -- so the address that follows is never read as an option.
    const QStringList plain { u"--ignore-config"_s, u"--flat-playlist"_s, u"-J"_s, u"--"_s };
    QTest::newRow("Debian's yt-dlp") << u"yt-dlp"_s << QByteArray("2023.03.04") << playlist << plain;
    QTest::newRow("youtube-dl") << u"youtube-dl"_s << QByteArray("2021.12.17") << playlist << plain;
    QTest::newRow("today's yt-dlp, a channel")
        << u"yt-dlp"_s << QByteArray("2026.01.20") << channel
        << QStringList { u"--ignore-config"_s, u"--no-update"_s, u"--cache-dir"_s, u"CACHE"_s, u"--encoding"_s,
               u"utf-8"_s, u"--flat-playlist"_s, u"-J"_s, u"--"_s };
}

void TestPlaylistLister::listsInOneRun()
{
    QFETCH(QString, resolverName);
    QFETCH(QByteArray, version);
    QFETCH(ListAddress, address);
    QFETCH(QStringList, options);
    const QString cache = m_env->rootFolder() + u"cache/yt-dlp"_s;
    // The cache path is built the same way as the cacheFolder given to the lister below, so after
    // this replace the expected options match the lister's exactly.
    options.replaceInStrings(u"CACHE"_s, cache);

    FakeListResolver resolver(m_env->programFolder(), m_env->rootFolder(), resolverName, version);
    // The answer has three entries with the middle one private. The listing must keep entries 1
    // and 3 at their original positions 1 and 3, and count one as skipped.
    resolver.answer(address.listAddress,
        flatListAnswer(u"PLtest"_s, u"Evening"_s,
            { { u"aaaaaaaaaa1"_s, u"Dawn"_s, u"public"_s }, { u"aaaaaaaaaa2"_s, u"[Private video]"_s, u"private"_s },
                { u"aaaaaaaaaa3"_s, u"Dusk & \"Night\""_s, u"public"_s } }));
    PlaylistLister lister({ .resolverPath = resolver.path(), .cacheFolder = cache });
    QSignalSpy progress(&lister, &PlaylistLister::progress);
    const PlaylistListing listing = list(lister, address);

    QCOMPARE(listing.message, QString());
    QVERIFY(listing.ok());
    // The resolver must have been run once, with exactly the expected options followed by the list
    // address as its last argument.
    QCOMPARE(resolver.arguments(), options + QStringList { address.listAddress });
    QCOMPARE(listing.kind, address.kind);
    QCOMPARE(listing.listAddress, address.listAddress);
    QCOMPARE(listing.title, u"Evening"_s);
    QCOMPARE(listing.skipped, 1);
    QCOMPARE(listing.videos.size(), 2);
    QCOMPARE(listing.videos.at(0).address, u"https://www.youtube.com/watch?v=aaaaaaaaaa1"_s);
    QCOMPARE(listing.videos.at(0).title, u"Dawn"_s);
    QCOMPARE(listing.videos.at(0).position, 1);
    QCOMPARE(listing.videos.at(1).videoId, u"aaaaaaaaaa3"_s);
    QCOMPARE(listing.videos.at(1).title, u"Dusk & \"Night\""_s);
    QCOMPARE(listing.videos.at(1).position, 3);
    // Progress is emitted once, carrying 2, the number of videos kept rather than the three
    // entries read.
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 2);
    QVERIFY(!lister.isRunning());
}

void TestPlaylistLister::failuresNameTheAddress_data()
{
    QTest::addColumn<QByteArray>("commands"); // empty: the stand-in's own "does not exist"
    QTest::addColumn<ListingFailure>("failure");
    QTest::addColumn<QString>("messageHolds");

    QTest::newRow("does not exist") << QByteArray() << ListingFailure::NotFound << u"does not exist"_s;
    QTest::newRow("private") << QByteArray("echo 'ERROR: [youtube:tab] PLtest: This playlist is private.' >&2\nexit 1")
                             << ListingFailure::Private << u"is private"_s;
    // Valid JSON with an empty entries array gives Empty, not a successful listing with no rows.
    QTest::newRow("empty") << QByteArray(R"(echo '{"_type": "playlist", "title": "None", "entries": []}')")
                           << ListingFailure::Empty << u"no video"_s;
    // Of a two-line traceback on standard error, only the last line, KeyError: entries, is
    // expected in the message.
    QTest::newRow("crash keeps the last line")
        << QByteArray("echo 'Traceback (most recent call last):' >&2\necho 'KeyError: entries' >&2\nexit 1")
        << ListingFailure::ResolverFailed << u"KeyError: entries"_s;
    QTest::newRow("garbage") << QByteArray("echo 'no JSON here'") << ListingFailure::ResolverFailed
                             << u"no list"_s;
}

void TestPlaylistLister::failuresNameTheAddress()
{
    QFETCH(QByteArray, commands);
    QFETCH(ListingFailure, failure);
    QFETCH(QString, messageHolds);
    FakeListResolver resolver(m_env->programFolder(), m_env->rootFolder());
    // With no commands the script is given nothing for this address, so the first row relies on
    // its default not-found reply.
    if (!commands.isEmpty())
        resolver.run(playlist.listAddress, commands);
    PlaylistLister lister({ .resolverPath = resolver.path() });
    const PlaylistListing listing = list(lister, playlist);
    QCOMPARE(listing.failure, failure);
    // Besides the row's own phrase, every failure message must name the list address.
    QVERIFY2(listing.message.contains(playlist.listAddress) && listing.message.contains(messageHolds),
        qPrintable(listing.message));
    QVERIFY(listing.videos.isEmpty());
}

// Cancelled while the resolver runs: the tool and its group end at once, no outcome follows, and
// the next listing runs as usual.
void TestPlaylistLister::cancelLeavesNothing()
{
    FakeListResolver resolver(m_env->programFolder(), m_env->rootFolder());
    // The script starts sleep in the background and waits for it, so the resolver has a child of
    // its own. The later check then proves the whole group ends, not just the top process.
    resolver.run(playlist.listAddress, "sleep 30 &\nwait");
    // A second address that answers normally shows that the same lister still works after the
    // cancel.
    resolver.answer(channel.listAddress, flatListAnswer(u"UC"_s, u"Later"_s, { { u"bbbbbbbbbb1"_s, u"One"_s, {} } }));
    PlaylistLister lister({ .resolverPath = resolver.path() });
    QSignalSpy finished(&lister, &PlaylistLister::finished);
    QSignalSpy progress(&lister, &PlaylistLister::progress);
    lister.start(playlist);
    // processId is polled because the script starts asynchronously; the id it reports is the group
    // watched below.
    QTRY_VERIFY_WITH_TIMEOUT(resolver.processId() > 0, eventWaitMs);
    const qint64 group = resolver.processId();
    QVERIFY(processGroupAlive(group));

    lister.cancel();
    // isRunning is false straight after cancel returns, even before the group has died.
    QVERIFY(!lister.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(group), eventWaitMs);
    // This grace period lets any late finished or progress signal arrive, so the zero counts that
    // follow really mean none was emitted.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(progress.count(), 0);

    const PlaylistListing next = list(lister, channel);
    QVERIFY(next.ok());
    QCOMPARE(next.title, u"Later"_s);
}

void TestPlaylistLister::limitsEndTheRun_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<QString>("messageHolds");
    // The script writes 4194304 bytes (4 MiB) of x with no newline, then sleeps. The 1048576-byte
    // cap set in the test must end the run well before the sleep would, and the message states
    // that cap in bytes.
    QTest::newRow("output over the cap") << QByteArray("head -c 4194304 /dev/zero | tr '\\0' x\nsleep 30") << false
                                         << u"longer than 1048576 bytes"_s;
    // The script prints the start of a JSON object and never finishes it, so only the 1000 ms time
    // limit can end this row.
    QTest::newRow("time limit") << QByteArray("echo '{\"_type\": '\nsleep 30") << true << u"took longer than"_s;
}

void TestPlaylistLister::limitsEndTheRun()
{
    QFETCH(QByteArray, commands);
    QFETCH(bool, byTime);
    QFETCH(QString, messageHolds);
    FakeListResolver resolver(m_env->programFolder(), m_env->rootFolder());
    resolver.run(playlist.listAddress, commands);
    PlaylistLister lister({ .resolverPath = resolver.path() });
    // 1024 * 1024 gives 1048576, the figure the output row expects to find in the message.
    lister.setOutputLimit(1024 * 1024);
    // Only the time row lowers the time limit, so the output row is left to the output cap.
    if (byTime)
        lister.setTimeLimit(1000);
    const PlaylistListing listing = list(lister, playlist);
    QCOMPARE(listing.failure, ListingFailure::ResolverFailed);
    QVERIFY2(listing.message.contains(messageHolds) && listing.message.contains(playlist.listAddress),
        qPrintable(listing.message));
    // Reporting the failure is not enough: the resolver's process group must be gone as well.
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(resolver.processId()), eventWaitMs);
}

// The real resolver accepts every option it is given: asked to list a single media file, it
// answers (a video, so no list) rather than refusing an option.
void TestPlaylistLister::realYtDlpTakesTheOptions()
{
    const QString clip = m_env->rootFolder() + u"clip.m4a"_s;
    QVERIFY(makeToneClip(clip, 1, { u"-c:a"_s, u"aac"_s }));
    FakeVideoService service;
    QVERIFY(service.start());
    const QUrl media = service.url(u"/media/clip.m4a"_s);
    service.addRoute(media, FakeRoute::file(clip, "audio/mp4"));
    // findResolver takes the real resolver from the environment's paths, so this test runs the
    // installed tool against a clip served by FakeVideoService.
    PlaylistLister lister({ .resolverPath = findResolver(m_env->services().paths) });
    const PlaylistListing listing = list(lister, { ListKind::Playlist, media.toString(), {} });
    // A single media file has no entries, so the expected result is Empty with the media URL
    // quoted in the message.
    QCOMPARE(listing.failure, ListingFailure::Empty);
    QVERIFY2(listing.message.contains(media.toString()), qPrintable(listing.message));
}

QTEST_GUILESS_MAIN(TestPlaylistLister)
#include "tst_playlistlister.moc"
