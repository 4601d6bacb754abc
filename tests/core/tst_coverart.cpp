// The cover of a converted file: the video's picture fetched over HTTP, then cut to a square
// JPEG by real ffmpeg.

#include "core/download/thumbnailfetch.h"
#include "core/music/coverart.h"
#include "core/music/thumbnailcover.h"
#include "core/platform/apppaths.h"
#include "core/tools/toollookup.h"
#include "environment/eventwait.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "media/picturebomb.h"
#include "tools/childprocesses.h"
#include "tools/toolscripts.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum sit in a QVariant, which the outcome column of fetchFailures_data and the QTEST
// comparison in fetchFailures both need.
Q_DECLARE_METATYPE(ThumbnailFetchOutcome)

class TestCoverArt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every other slot and fills the fixture they share: the transcoder path, the
    // 1280 x 720 picture and the started fake service.
    void initTestCase();

    // From here to stopEndsTheTranscoder the slots drive CoverArtMaker alone, with files already
    // on disk.
    void makesASquareJpeg_data();
    void makesASquareJpeg();
    void unreadablePictureFails();
    void pictureOfTooManyPixelsIsRefused();
    void missingTranscoderCannotStart();
    void hungTranscoderIsEndedAtTheTimeLimit();
    void stopEndsTheTranscoder();

    // These drive ThumbnailFetch against routes on the loopback fake service, with no transcoder
    // involved.
    void fetchesThePicture();
    void fetchFailures_data();
    void fetchFailures();
    void stopEndsTheFetch();

    // Runs the fetch and the transcode together through ThumbnailCover.
    void coverOfAThumbnail_data();
    void coverOfAThumbnail();

private:
    // Both helpers run one job to its finished signal and return its result; a signal sent too
    // early, or never sent, becomes a Failed result with a message.
    CoverArtResult makeCover(CoverArtMaker& maker, const QString& picture, const QString& jpeg);
    ThumbnailFetchResult fetch(ThumbnailFetch& fetch, const QUrl& address, const QString& destination);
    // A transcoder that never ends; it writes its process id beside itself first.
    QString hungTranscoder();

    // Holds every picture, output and script of the run, and is deleted with the test object, so
    // nothing needs removing by hand.
    QTemporaryDir m_folder;
    // Empty only if lookup failed, and in that case initTestCase has already stopped the run.
    QString m_transcoder;
    QString m_widePicture;
    // Started once for the whole run; routes accumulate, which is why each test serves under its
    // own path.
    FakeVideoService m_service;
    // One manager shared by every fetch and cover in the run.
    QNetworkAccessManager m_network;
};

void TestCoverArt::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The temporary folder is passed for all three AppPaths arguments, so it must be valid before
    // this line.
    m_transcoder = findTranscoder(AppPaths(m_folder.path(), m_folder.path(), m_folder.path()));
    // A failed QVERIFY in initTestCase makes QTest skip all the other slots, so none of them runs
    // without ffmpeg.
    QVERIFY(!m_transcoder.isEmpty());
    m_widePicture = m_folder.filePath(QStringLiteral("wide.jpg"));
    // Input for the missing-transcoder, hung-transcoder, fetch and cover tests; at 1280 x 720 it
    // is expected to come out as a square of side 720.
    QVERIFY(makePicture(m_widePicture, 1280, 720));
    // Must succeed before any url() or addRoute() call in the slots.
    QVERIFY(m_service.start());
}

CoverArtResult TestCoverArt::makeCover(CoverArtMaker& maker, const QString& picture, const QString& jpeg)
{
    // The spy is attached before start(), so an emission from inside start() is recorded and then
    // caught by the isEmpty() check below.
    QSignalSpy finished(&maker, &CoverArtMaker::finished);
    maker.start(picture, jpeg);
    // Reported later, never from inside start().
    if (!finished.isEmpty() || !finished.wait(30000))
        return { CoverArtOutcome::Failed, QStringLiteral("finished came at the wrong time") };
    // takeFirst() gives the arguments of the first emission, and at(0) is the CoverArtResult it
    // carried.
    return finished.takeFirst().at(0).value<CoverArtResult>();
}

void TestCoverArt::makesASquareJpeg_data()
{
    // In these rows the expected side is the shorter edge capped at 720: 1280 x 720 gives 720,
    // 1920 x 1080 gives 1080 cut to 720, 120 x 90 gives 90 and 300 x 500 gives 300.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("side");
    QTest::newRow("wide JPEG is cut and shrunk") << 1280 << 720 << QStringLiteral("jpg") << 720;
    QTest::newRow("large WebP") << 1920 << 1080 << QStringLiteral("webp") << 720;
    QTest::newRow("small PNG keeps its size") << 120 << 90 << QStringLiteral("png") << 90;
    QTest::newRow("tall picture") << 300 << 500 << QStringLiteral("png") << 300;
    // Large, but within what the transcoder accepts, unlike the 16000 x 16000 picture of
    // pictureOfTooManyPixelsIsRefused; it is cut down to 720.
    QTest::newRow("picture at the pixel limit") << 4096 << 4096 << QStringLiteral("png") << 720;
}

void TestCoverArt::makesASquareJpeg()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, extension);
    QFETCH(int, side);
    // Names that look like options or protocols stay file names.
    const QString picture = m_folder.filePath(QStringLiteral("-i http:%1x%2.%3").arg(width).arg(height).arg(extension));
    // Each row writes its own output name, such as "cover 1280x720.jpg", so no row sees an earlier
    // row's file.
    const QString jpeg = m_folder.filePath(QStringLiteral("cover %1x%2.jpg").arg(width).arg(height));
    QVERIFY(makePicture(picture, width, height));
    CoverArtMaker maker(m_transcoder);
    const CoverArtResult result = makeCover(maker, picture, jpeg);
    QVERIFY2(result.made(), qPrintable(result.message));
    // By the time finished is delivered, the maker reports itself idle.
    QVERIFY(!maker.isRunning());
    // The probe's JSON uses ffmpeg's field names, and ffmpeg calls a JPEG picture stream "mjpeg".
    const QJsonObject cover = probePictureStream(jpeg);
    QCOMPARE(cover.value(u"codec_name").toString(), QStringLiteral("mjpeg"));
    QCOMPARE(cover.value(u"width").toInt(), side);
    QCOMPARE(cover.value(u"height").toInt(), side);
}

void TestCoverArt::unreadablePictureFails()
{
    const QString picture = m_folder.filePath(QStringLiteral("not a picture.jpg"));
    const QString jpeg = m_folder.filePath(QStringLiteral("unmade.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This is HTML text under a .jpg name, the kind of body an error page gives, so the decoder
    // must reject it by its content.
    file.write("<html>404</html>");
    file.close();
    CoverArtMaker maker(m_transcoder);
    const CoverArtResult result = makeCover(maker, picture, jpeg);
    // A failure must come with a message and leave no output file, so a half-written JPEG would
    // fail the test.
    QCOMPARE(result.outcome, CoverArtOutcome::Failed);
    QVERIFY(!result.message.isEmpty());
    QVERIFY(!QFile::exists(jpeg));
}

// A PNG of a few kilobytes that claims 16000 x 16000 pixels: ffmpeg refuses it from its header,
// and says so, rather than spend a gigabyte and many seconds decoding it.
void TestCoverArt::pictureOfTooManyPixelsIsRefused()
{
    const QString picture = m_folder.filePath(QStringLiteral("bomb.png"));
    const QString jpeg = m_folder.filePath(QStringLiteral("bomb cover.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The byte count must be positive, so the test never feeds an empty file, which would fail for
    // a different reason.
    QVERIFY(file.write(pictureBombPng(16000, 16000)) > 0);
    file.close();
    CoverArtMaker maker(m_transcoder);
    const CoverArtResult result = makeCover(maker, picture, jpeg);
    QCOMPARE(result.outcome, CoverArtOutcome::Failed);
    // The check relies on the result message carrying the transcoder's own error text.
    QVERIFY2(result.message.contains(QStringLiteral("exceeds specified max pixel count")), qPrintable(result.message));
    QVERIFY(!QFile::exists(jpeg));
}

void TestCoverArt::missingTranscoderCannotStart()
{
    // This path is never created, so the process cannot start; the outcome must be CannotStart
    // rather than Failed, and it must still arrive through finished after start() returns.
    CoverArtMaker maker(m_folder.filePath(QStringLiteral("no-ffmpeg-here")));
    const CoverArtResult result = makeCover(maker, m_widePicture, m_folder.filePath(QStringLiteral("x.jpg")));
    QCOMPARE(result.outcome, CoverArtOutcome::CannotStart);
    QVERIFY(!maker.isRunning());
}

QString TestCoverArt::hungTranscoder()
{
    const QString pidFile = m_folder.filePath(QStringLiteral("hung.pid"));
    // A leftover pid file from the other hung test would satisfy the wait in stopEndsTheTranscoder
    // before this script had run.
    QFile::remove(pidFile);
    // The script writes its shell's process id, and exec then replaces the shell with sleep under
    // the same id, so the id on file is the process that keeps running for 60 seconds.
    return installToolScript(m_folder.filePath(QStringLiteral("hung/ffmpeg")),
        "echo $$ > " + shellQuoted(pidFile) + "\nexec sleep 60\n");
}

void TestCoverArt::hungTranscoderIsEndedAtTheTimeLimit()
{
    CoverArtMaker maker(hungTranscoder());
    // 300 ms against a 60-second sleep means only the time limit can end the run, well within the
    // 10-second wait below.
    maker.setTimeLimit(300);
    QSignalSpy finished(&maker, &CoverArtMaker::finished);
    maker.start(m_widePicture, m_folder.filePath(QStringLiteral("late.jpg")));
    QVERIFY(finished.wait(10000));
    // Exactly one finished: the kill that follows the time limit must not report a second time.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<CoverArtResult>().outcome, CoverArtOutcome::TimedOut);
    QVERIFY(!maker.isRunning());
}

void TestCoverArt::stopEndsTheTranscoder()
{
    CoverArtMaker maker(hungTranscoder());
    QSignalSpy finished(&maker, &CoverArtMaker::finished);
    maker.start(m_widePicture, m_folder.filePath(QStringLiteral("stopped.jpg")));
    // Waiting for the pid file makes sure the script is really running, so stop() ends a live
    // process and its id is there to check afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_folder.filePath(QStringLiteral("hung.pid"))), 10000);
    maker.stop();
    // stop() reports later through finished, never from inside the call.
    QVERIFY(finished.isEmpty());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).value<CoverArtResult>().outcome, CoverArtOutcome::Stopped);
    QFile pidFile(m_folder.filePath(QStringLiteral("hung.pid")));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    // toLongLong() gives 0 for unreadable text, which the next check rejects.
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    // The stand-in leads its own process group, as every tool the program starts does.
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(pid), eventWaitMs);
    // Once is enough: a second stop and the time limit add nothing.
    maker.stop();
    // The 50 ms pause lets a stray second finished arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
}

ThumbnailFetchResult TestCoverArt::fetch(ThumbnailFetch& fetch, const QUrl& address, const QString& destination)
{
    // Same pattern as makeCover: the spy is attached before start(), and an early or missing
    // signal becomes Failed, here after a 10-second wait.
    QSignalSpy finished(&fetch, &ThumbnailFetch::finished);
    fetch.start(address, destination);
    if (!finished.isEmpty() || !finished.wait(10000))
        return { ThumbnailFetchOutcome::Failed, QStringLiteral("finished came at the wrong time") };
    return finished.takeFirst().at(0).value<ThumbnailFetchResult>();
}

void TestCoverArt::fetchesThePicture()
{
    QFile picture(m_widePicture);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    const QByteArray bytes = picture.readAll();
    // The path is shaped like a video thumbnail address and served by the fake service on
    // loopback.
    const QUrl address = m_service.url(QStringLiteral("/vi/abc/maxresdefault.jpg"));
    m_service.addRoute(address, FakeRoute::bytes(bytes, "image/jpeg"));
    const QString destination = m_folder.filePath(QStringLiteral("fetched.jpg"));

    ThumbnailFetch thumbnail(m_network);
    const ThumbnailFetchResult result = fetch(thumbnail, address, destination);
    QVERIFY2(result.fetched(), qPrintable(result.message));
    QFile fetched(destination);
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    // The saved file must equal the served bytes exactly, so the fetch stores the body unchanged.
    QCOMPARE(fetched.readAll(), bytes);
    QVERIFY(!thumbnail.isRunning());
}

void TestCoverArt::fetchFailures_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QString>("path");
    QTest::addColumn<ThumbnailFetchOutcome>("outcome");
    // 64 * 1024 + 1 = 65537 bytes, one byte over the 65536 limit that fetchFailures sets, so both
    // oversize rows sit just past the limit.
    const QByteArray tooLarge(64 * 1024 + 1, 'x');
    QTest::newRow("404") << FakeRoute::status(404, "<html>gone</html>") << QStringLiteral("/missing.jpg")
                         << ThumbnailFetchOutcome::Failed;
    QTest::newRow("oversize") << FakeRoute::bytes(tooLarge, "image/jpeg") << QStringLiteral("/huge.jpg")
                              << ThumbnailFetchOutcome::TooLarge;
    // Without a Content-Length header the size can't be judged up front, so the limit must also
    // hold for bytes as they arrive.
    QTest::newRow("oversize without a length")
        << FakeRoute::bytes(tooLarge, "image/jpeg").withoutContentLength() << QStringLiteral("/huge-unsized.jpg")
        << ThumbnailFetchOutcome::TooLarge;
    // With the 500 ms time limit, a server that never answers and one that stops mid-body both end
    // as TimedOut, while a connection closed after 100 bytes ends as Failed.
    QTest::newRow("stall before answering") << FakeRoute::stall() << QStringLiteral("/stall.jpg")
                                            << ThumbnailFetchOutcome::TimedOut;
    QTest::newRow("stall in the body") << FakeRoute::bytes(QByteArray(2048, 'x'), "image/jpeg").stallingAfter(100)
                                       << QStringLiteral("/stall-body.jpg") << ThumbnailFetchOutcome::TimedOut;
    QTest::newRow("dropped connection") << FakeRoute::bytes(QByteArray(2048, 'x'), "image/jpeg").droppingAfter(100)
                                        << QStringLiteral("/dropped.jpg") << ThumbnailFetchOutcome::Failed;
}

void TestCoverArt::fetchFailures()
{
    QFETCH(FakeRoute, route);
    QFETCH(QString, path);
    const QUrl address = m_service.url(path);
    m_service.addRoute(address, route);
    // Every row uses the same destination and requires that none is left, so a failed fetch must
    // remove the file or never create it.
    const QString destination = m_folder.filePath(QStringLiteral("failed.jpg"));
    ThumbnailFetch thumbnail(m_network);
    thumbnail.setSizeLimit(64 * 1024);
    thumbnail.setTimeLimit(500);
    const ThumbnailFetchResult result = fetch(thumbnail, address, destination);
    // QTEST compares against the outcome column of the current row.
    QTEST(result.outcome, "outcome");
    QVERIFY(!result.message.isEmpty());
    QVERIFY(!QFile::exists(destination));
    QVERIFY(!thumbnail.isRunning());
}

void TestCoverArt::stopEndsTheFetch()
{
    const QUrl address = m_service.url(QStringLiteral("/stopped.jpg"));
    // A stalled route keeps the fetch running, so stop() reaches it mid-request.
    m_service.addRoute(address, FakeRoute::stall());
    ThumbnailFetch thumbnail(m_network);
    QSignalSpy finished(&thumbnail, &ThumbnailFetch::finished);
    thumbnail.start(address, m_folder.filePath(QStringLiteral("stopped.jpg")));
    // Running is reported straight after start(), before any turn of the event loop.
    QVERIFY(thumbnail.isRunning());
    thumbnail.stop();
    // As with the transcoder, the stop is reported later, not from inside stop().
    QVERIFY(finished.isEmpty());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).value<ThumbnailFetchResult>().outcome, ThumbnailFetchOutcome::Stopped);

    // Only web addresses are fetched: the resolver's output must not read this machine's files.
    const ThumbnailFetchResult local
        = fetch(thumbnail, QUrl::fromLocalFile(m_widePicture), m_folder.filePath(QStringLiteral("local.jpg")));
    // The same object is reused after the stop, so it must accept a new start; a file: URL ends as
    // Refused and writes nothing.
    QCOMPARE(local.outcome, ThumbnailFetchOutcome::Refused);
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("local.jpg"))));
}

void TestCoverArt::coverOfAThumbnail_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("coverSide");
    // Data functions run after initTestCase, so m_widePicture is already written here.
    QFile wide(m_widePicture);
    QVERIFY(wide.open(QIODevice::ReadOnly));
    // A 1280 x 720 picture gives a cover of side 720, as in makesASquareJpeg.
    QTest::newRow("video picture") << wide.readAll() << 720;
    // Small enough to pass the fetch's size limit, so it reaches the decoder.
    QTest::newRow("decompression bomb") << pictureBombPng(16000, 16000) << 0;
}

// A row's cover: the thumbnail fetched and cut square. A picture ffmpeg refuses ends the step
// without a cover, as any unusable picture does: the file is then written without one.
void TestCoverArt::coverOfAThumbnail()
{
    QFETCH(QByteArray, picture);
    QFETCH(int, coverSide);
    // The row tag becomes part of the path: "video picture" gives
    // "/vi/video-picture/maxresdefault", so rows never share a route.
    const QString video = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QUrl address = m_service.url(QStringLiteral("/vi/%1/maxresdefault").arg(video));
    // Both rows are labelled image/png, the JPEG one included, and the cover is still expected, so
    // the label doesn't stop a JPEG body.
    m_service.addRoute(address, FakeRoute::bytes(picture, "image/png"));
    // Created per row and deleted at the end of the slot, together with whatever the cover step
    // left in it.
    QTemporaryDir workingFolder;
    QVERIFY(workingFolder.isValid());

    ThumbnailCover cover(m_network, m_transcoder);
    // The finished signal is declared on CoverFetcher and is listened to through the
    // ThumbnailCover object.
    QSignalSpy finished(&cover, &CoverFetcher::finished);
    cover.start(address, workingFolder.path());
    // 60 seconds covers the fetch and the transcode together.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    // The first argument holds the cover's JPEG bytes; an empty array means no cover.
    const QByteArray jpeg = finished.at(0).at(0).toByteArray();
    if (coverSide == 0) {
        QVERIFY(jpeg.isEmpty());
        // A refused picture leaves no cover.jpg behind in the working folder.
        QVERIFY(!QFile::exists(workingFolder.filePath(QStringLiteral("cover.jpg"))));
        return;
    }
    // The bytes go back into a file because probePictureStream reads a path.
    const QString copy = workingFolder.filePath(QStringLiteral("copy.jpg"));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    file.close();
    const QJsonObject stream = probePictureStream(copy);
    QCOMPARE(stream.value(u"width").toInt(), coverSide);
    QCOMPARE(stream.value(u"height").toInt(), coverSide);
}

// Runs the tests under a QCoreApplication, which gives the event loop that the spies' waits and
// the child processes need.
QTEST_GUILESS_MAIN(TestCoverArt)
#include "tst_coverart.moc"
