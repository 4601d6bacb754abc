// The media download: the status texts of the row while bytes arrive, and the transfer itself
// against the fake video service (Range pieces, plain streams, error statuses, dropped and
// stalled connections, Stop, files that cannot be written).

#include "core/download/downloadprogress.h"
#include "core/download/mediadownload.h"
#include "core/joblist/rowstagetext.h"
#include "core/language/textlookup.h"
#include "core/network/httpgettext.h"
#include "http/fakevideoservice.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// What the row shows for a count.
QString shownCount(qint64 received, qint64 totalSize)
{
    // The default-constructed TextLookup yields the exact strings the tables compare against, such
    // as "30% [ 2.86 MB / 9.54 MB ]".
    return rowStageText(RowStage::downloading(RowProgress { received, totalSize }), TextLookup());
}

// Outcome of one download() call. finished stays false when no finished signal arrives within the
// wait, and then ok and failure keep their defaults.
struct Transfer {
    bool finished = false;
    bool ok = false;
    QString failure;
    QStringList statuses;
    // -1 in lastPosition or lastMaximum means progressChanged was never emitted during the
    // transfer.
    qint64 lastPosition = -1;
    qint64 lastMaximum = -1;
};

// Runs one download to its end (or 10 s) and collects what it reported.
Transfer download(MediaDownload& downloader, const QUrl& address, const QString& destination,
    const MediaDownload::Headers& headers = {})
{
    // The lambdas below hold transfer by reference, so they are tied to the local context object.
    // When it is destroyed at return they are disconnected, and later signals from a downloader
    // reused by the next call cannot write into this dead frame.
    Transfer transfer;
    QObject context;
    QObject::connect(&downloader, &MediaDownload::bytesCounted, &context,
        [&transfer](qint64 received, qint64 totalSize) { transfer.statuses.append(shownCount(received, totalSize)); });
    QObject::connect(
        &downloader, &MediaDownload::progressChanged, &context, [&transfer](qint64 position, qint64 maximum) {
            transfer.lastPosition = position;
            transfer.lastMaximum = maximum;
        });
    // The spy exists before start(), so a finished signal emitted as early as start() is still
    // recorded.
    QSignalSpy finished(&downloader, &MediaDownload::finished);
    downloader.start(address, headers, destination);
    // wait() returns false after 10000 ms without a signal. The first emission carries success at
    // index 0 and the failure text at index 1.
    if (finished.wait(10000)) {
        transfer.finished = true;
        transfer.ok = finished.first().at(0).toBool();
        transfer.failure = finished.first().at(1).toString();
    }
    return transfer;
}

// Deterministic bytes, so two calls with the same size give equal arrays. The i / 251 term shifts
// the values every 251 bytes. Because of it, data written 256 bytes off its place differs from the
// original, which i * 31 alone would repeat.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
    return bytes;
}

} // namespace

class TestMediaDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void statusTexts_data();
    void statusTexts();
    void manyBlocksAtOnceLeaveTheSameText_data();
    void manyBlocksAtOnceLeaveTheSameText();
    void bigSizesFitTheBar_data();
    void bigSizesFitTheBar();

    void fetchesTheWholeFile_data();
    void fetchesTheWholeFile();
    void piecesShareOneConnectionWhereTheServerKeepsIt_data();
    void piecesShareOneConnectionWhereTheServerKeepsIt();
    void lastStatusOfARealTransfer_data();
    void lastStatusOfARealTransfer();
    void sendsTheResolverHeadersElseItsOwnAgent();
    void failedTransfersLeaveNoFile_data();
    void failedTransfersLeaveNoFile();
    void stopEndsTheTransferAndDeletesThePartialFile();
    void refusedAddressWaitsForANewOne();
    void fileThatCannotBeCreatedFailsWithoutARequest();
    void fileThatCannotBeWrittenFails();

private:
    // Serves route and downloads it into the target.
    Transfer downloadRoute(const FakeRoute& route);

    // Started once in initTestCase and shared by every test. init resets its keep-alive setting
    // and its request log.
    FakeVideoService m_service;
    QTemporaryDir m_folder;
    // Equal to the patternBytes(300000) the data tables serve, because the pattern is
    // deterministic. The downloaded file is compared byte for byte against it.
    QByteArray m_media;
    QString m_target;
    // The downloader is constructed with a reference to this manager, and both are recreated in
    // init for every test.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<MediaDownload> m_downloader;
};

void TestMediaDownload::initTestCase()
{
    // A failing initTestCase stops the whole test case, so no transfer test runs without the
    // service.
    QVERIFY(m_service.start());
    m_media = patternBytes(300000);
}

Transfer TestMediaDownload::downloadRoute(const FakeRoute& route)
{
    // The route and the download use the same URL, so the request reaches this route.
    m_service.addRoute(m_service.url(QStringLiteral("/media.m4a")), route);
    return download(*m_downloader, m_service.url(QStringLiteral("/media.m4a")), m_target);
}

void TestMediaDownload::init()
{
    // piecesShareOneConnectionWhereTheServerKeepsIt turns keep-alive on, so every test starts from
    // closed connections again.
    m_service.setKeepAlive(false);
    // Request and connection counts below then cover only the current test.
    m_service.clearRequests();
    m_target = m_folder.filePath(QStringLiteral("Song.flv"));
    // A file left by an earlier test would otherwise satisfy the QFile::exists checks or hide a
    // failed write.
    QFile::remove(m_target);
    m_network = std::make_unique<QNetworkAccessManager>();
    m_downloader = std::make_unique<MediaDownload>(*m_network);
    // 300000 bytes in 65536-byte pieces gives four full pieces and a fifth of 300000 - 262144 =
    // 37856 bytes, hence the five requests expected by the tables.
    m_downloader->setChunkSize(64 * 1024);
    m_downloader->setRetryPause(50);
    // Short pause and stall limits keep the stall and drop rows well inside the 10 s wait of
    // download().
    m_downloader->setStallTimeout(500);
    // The failure text "less than 1024 bytes per second" expected by the "server drips" row
    // follows from the first argument here.
    m_downloader->setLowestThroughput(1024, 1500);
}

// Each read is counted; the text is rebuilt only when the running total lands on a multiple of
// 4000 bytes (0 included), also after the final empty read.
void TestMediaDownload::statusTexts_data()
{
    QTest::addColumn<qint64>("totalSize");
    QTest::addColumn<QList<qint64>>("reads");
    QTest::addColumn<QStringList>("refreshes"); // "read number: text"

    // An empty body still gets one refresh: the total 0 counts as a multiple of 4000.
    QTest::newRow("empty body") << qint64(0) << QList<qint64> { 0 } << QStringList { QStringLiteral("1: 0%") };
    // The running totals are 2050, 4100, 6150 and 8000. Only 8000 is a multiple of 4000, so read 4
    // refreshes, and the empty read 5 leaves it at 8000 and refreshes again.
    QTest::newRow("8000 bytes in four reads") << qint64(8000) << QList<qint64> { 2050, 2050, 2050, 1850, 0 }
                                              << QStringList { QStringLiteral("4: 100%"), QStringLiteral("5: 100%") };
    // Sizes shown in units of 1048576 bytes: 3000000 / 1048576 = 2.86 and 10000000 / 1048576 =
    // 9.54.
    QTest::newRow("3,000,000 of 10,000,000") << qint64(10000000) << QList<qint64> { 3000000 }
                                             << QStringList { QStringLiteral("1: 30% [ 2.86 MB / 9.54 MB ]") };
    // Totals 4000, 6050, 8000 and 8000 refresh at reads 1, 3 and 4. With no known size the
    // percentage stays 0%.
    QTest::newRow("size unknown") << qint64(0) << QList<qint64> { 4000, 2050, 1950, 0 }
                                  << QStringList { QStringLiteral("1: 0%"), QStringLiteral("3: 0%"),
                                         QStringLiteral("4: 0%") };
    QTest::newRow("more than announced stays at 100%") << qint64(
        4000) << QList<qint64> { 4000, 4000 } << QStringList { QStringLiteral("1: 100%"), QStringLiteral("2: 100%") };
    // Totals above 32 bits must survive counting: 5000000000 / 6000000000 gives 83%.
    QTest::newRow("beyond 4 GiB") << qint64(6000000000) << QList<qint64> { 5000000000 }
                                  << QStringList { QStringLiteral("1: 83% [ 4.66 GB / 5.59 GB ]") };
}

void TestMediaDownload::statusTexts()
{
    QFETCH(qint64, totalSize);
    QFETCH(QList<qint64>, reads);
    QFETCH(QStringList, refreshes);

    DownloadProgress progress;
    progress.setTotalSize(totalSize);
    QStringList seen;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        // addRead returns a value only when it decides to refresh, and that value is the running
        // total to show.
        if (const auto received = progress.addRead(reads.at(i)))
            seen.append(QStringLiteral("%1: %2").arg(i + 1).arg(shownCount(*received, progress.totalSize())));
    }
    QCOMPARE(seen, refreshes);
}

// Counting a large read from the totals leaves the text that reads of one block each would have
// left last, for any starting total and any length (a refresh in the middle, at the end, none).
void TestMediaDownload::manyBlocksAtOnceLeaveTheSameText_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("count");
    QTest::newRow("one block") << qint64(0) << qint64(2050);
    QTest::newRow("refresh on the 80th block, then 79 more") << qint64(0) << qint64(159 * 2050);
    QTest::newRow("refresh exactly at the end") << qint64(0) << qint64(80 * 2050);
    QTest::newRow("a short block at the end") << qint64(2050) << qint64(200000 + 17);
    QTest::newRow("a start off the 50-byte grid: never a refresh") << qint64(1) << qint64(1000000);
    QTest::newRow("a long read") << qint64(4100) << qint64(10 * 1024 * 1024);
}

void TestMediaDownload::manyBlocksAtOnceLeaveTheSameText()
{
    QFETCH(qint64, before);
    QFETCH(qint64, count);
    DownloadProgress blockByBlock;
    DownloadProgress atOnce;
    for (DownloadProgress* progress : { &blockByBlock, &atOnce }) {
        progress->setTotalSize(20 * 1024 * 1024);
        // Both counters are brought to the same starting total in block-sized reads, the last one
        // shorter when before is not a multiple of the block size.
        for (qint64 counted = 0; counted < before; counted += DownloadProgress::ReadBlockSize)
            progress->addRead(std::min(DownloadProgress::ReadBlockSize, before - counted));
    }
    std::optional<qint64> last;
    for (qint64 counted = 0; counted < count; counted += DownloadProgress::ReadBlockSize) {
        // Only the most recent refresh is kept, because addReads reports only the total its last
        // refresh would have shown.
        if (const auto received = blockByBlock.addRead(std::min(DownloadProgress::ReadBlockSize, count - counted)))
            last = received;
    }
    // From 0, blocks of 2050 first land on a multiple of 4000 at 164000 = 80 * 2050. With 159
    // blocks that refresh is the last one, and addReads must return 164000; with no refresh at all
    // both sides are empty.
    QCOMPARE(atOnce.addReads(count), last);
    // Whatever the refreshes, the counted totals must agree.
    QCOMPARE(atOnce.received(), blockByBlock.received());
}

void TestMediaDownload::bigSizesFitTheBar_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<int>("barValue");
    QTest::addColumn<int>("barMaximum");

    // A zero maximum comes out as 1, so the bar has a range of at least one step.
    QTest::newRow("nothing known: empty bar") << qint64(0) << qint64(0) << 0 << 1;
    QTest::newRow("small sizes as they are") << qint64(50) << qint64(100) << 50 << 100;
    QTest::newRow("past the end held at the end") << qint64(150) << qint64(100) << 100 << 100;
    // Values past the int range are scaled down together. The 1:2 ratio survives, and both results
    // fit in an int.
    QTest::newRow("6 GB in thirds") << qint64(3000000000) << qint64(6000000000) << 1000000000 << 2000000000;
    QTest::newRow("largest int as it is") << qint64(7) << qint64(2147483647) << 7 << 2147483647;
}

void TestMediaDownload::bigSizesFitTheBar()
{
    QFETCH(qint64, value);
    QFETCH(qint64, maximum);
    const BarPosition position = fitToBar(value, maximum);
    QTEST(position.value, "barValue");
    QTEST(position.maximum, "barMaximum");
}

void TestMediaDownload::fetchesTheWholeFile_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<int>("requestCount"); // -1: not counted

    const QByteArray media = patternBytes(300000);
    // 300000 bytes in 64 KiB pieces: four full pieces and a short fifth.
    QTest::newRow("server answers ranges") << FakeRoute::bytes(media) << 5;
    QTest::newRow("server sends one plain stream") << FakeRoute::bytes(media).ignoringRange() << 1;
    // Qt sometimes sends a request again when the server closes the connection at once.
    QTest::newRow("plain stream without a size")
        << FakeRoute::bytes(media).ignoringRange().withoutContentLength() << -1;
    QTest::newRow("slow server") << FakeRoute::bytes(media).paced(20000, 5) << 5;
    // Each piece breaks off once after 20000 bytes and is resumed from the last byte written (ten
    // requests, or one more when Qt sends one again after the close).
    QTest::newRow("connection drops once in every piece") << FakeRoute::bytes(media).droppingOnceAfter(20000) << -1;
}

void TestMediaDownload::fetchesTheWholeFile()
{
    QFETCH(FakeRoute, route);
    QFETCH(int, requestCount);

    const Transfer transfer = downloadRoute(route);
    QVERIFY(transfer.finished);
    QVERIFY2(transfer.ok, qPrintable(transfer.failure));
    QFile file(m_target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_media);
    // Rows with -1 skip the count, because Qt may send a request again.
    if (requestCount >= 0)
        QCOMPARE(m_service.requests().size(), requestCount);
    // Even when the server ignores ranges, the first request asks from byte 0.
    QVERIFY(m_service.requests().constFirst().header("Range").startsWith("bytes=0-"));
    // Without a Content-Length the transfer reports 0 as both position and maximum instead of a
    // byte count.
    const bool sized = route.sendsContentLength;
    QCOMPARE(transfer.lastMaximum, sized ? qint64(300000) : qint64(0));
    QCOMPARE(transfer.lastPosition, sized ? qint64(300000) : qint64(0));
}

// A connection per piece costs a handshake and a slow start each time; where the server keeps
// connections, every piece goes over the first one.
void TestMediaDownload::piecesShareOneConnectionWhereTheServerKeepsIt_data()
{
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<int>("connections");

    const QByteArray media = patternBytes(300000);
    // 300000 bytes in 64 KiB pieces: five requests.
    QTest::newRow("server keeps connections") << true << FakeRoute::bytes(media) << 1;
    QTest::newRow("server keeps connections, slow") << true << FakeRoute::bytes(media).paced(20000, 5) << 1;
    QTest::newRow("server closes after each piece") << false << FakeRoute::bytes(media) << 5;
}

void TestMediaDownload::piecesShareOneConnectionWhereTheServerKeepsIt()
{
    QFETCH(bool, keepAlive);
    QFETCH(FakeRoute, route);
    QFETCH(int, connections);

    m_service.setKeepAlive(keepAlive);
    const Transfer transfer = downloadRoute(route);
    QVERIFY2(transfer.ok, qPrintable(transfer.failure));
    QFile file(m_target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_media);
    // Five requests in every row, whether or not the connection was kept.
    QCOMPARE(m_service.requests().size(), 5);
    QCOMPARE(m_service.connectionCount(), connections);
    QCOMPARE(transfer.lastPosition, qint64(300000));
}

void TestMediaDownload::lastStatusOfARealTransfer_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("lastStatus");
    // An empty file is refused as a range (416) and then fetched plainly: one empty read.
    QTest::newRow("empty body") << 0 << QStringLiteral("0%");
    QTest::newRow("8000 bytes") << 8000 << QStringLiteral("100%");
}

void TestMediaDownload::lastStatusOfARealTransfer()
{
    QFETCH(int, size);
    QFETCH(QString, lastStatus);
    const Transfer transfer = downloadRoute(FakeRoute::bytes(patternBytes(size)));
    QVERIFY(transfer.ok);
    // The last bytesCounted text must match, also after the empty-body case that ends with one
    // empty read.
    QCOMPARE(transfer.statuses.constLast(), lastStatus);
    QCOMPARE(QFileInfo(m_target).size(), qint64(size));
    // An empty download still leaves a file, of size 0.
    QVERIFY(QFileInfo::exists(m_target));
}

void TestMediaDownload::sendsTheResolverHeadersElseItsOwnAgent()
{
    m_service.addRoute(m_service.url(QStringLiteral("/media.m4a")), FakeRoute::bytes(patternBytes(1000)));
    QVERIFY(download(*m_downloader, m_service.url(QStringLiteral("/media.m4a")), m_target).ok);
    // Without headers from the caller the downloader sends browserUserAgent() as its agent.
    QCOMPARE(m_service.requests().constLast().header("User-Agent"), browserUserAgent());

    const MediaDownload::Headers headers { { "User-Agent", "Resolver/2.0" }, { "Cookie", "consent=yes" } };
    // The same downloader is reused. Headers passed to start() replace the agent and add the
    // cookie.
    QVERIFY(download(*m_downloader, m_service.url(QStringLiteral("/media.m4a")), m_target, headers).ok);
    QCOMPARE(m_service.requests().constLast().header("User-Agent"), QByteArray("Resolver/2.0"));
    QCOMPARE(m_service.requests().constLast().header("Cookie"), QByteArray("consent=yes"));
}

void TestMediaDownload::failedTransfersLeaveNoFile_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QString>("failureMentions");

    const QByteArray media = patternBytes(300000);
    QTest::newRow("403 with an error page")
        << FakeRoute::status(403, "<html>Forbidden</html>") << QStringLiteral("403");
    QTest::newRow("500") << FakeRoute::status(500, "oops") << QStringLiteral("500");
    QTest::newRow("connection dropped in a range piece") << FakeRoute::bytes(media).droppingAfter(10000) << QString();
    QTest::newRow("connection dropped in a plain stream")
        << FakeRoute::bytes(media).ignoringRange().droppingAfter(100000) << QString();
    QTest::newRow("server stalls") << FakeRoute::bytes(media).stallingAfter(1000) << QStringLiteral("sent nothing");
    QTest::newRow("server never answers") << FakeRoute::stall() << QStringLiteral("sent nothing");
    // Never silent for the stall limit, yet never done: 5 bytes a second.
    QTest::newRow("server drips") << FakeRoute::bytes(media).paced(1, 200)
                                  << QStringLiteral("less than 1024 bytes per second");
    // A range the server makes up: numbers at the edge of 64 bits, more than was asked for, a
    // part beyond the whole.
    const QByteArray part = media.left(1000);
    QTest::newRow("range to the largest 64-bit number") << FakeRoute::status(206, part).withHeader("Content-Range",
        "bytes 0-9223372036854775807/*") << QStringLiteral("another part");
    QTest::newRow("range beyond 64 bits") << FakeRoute::status(206, part).withHeader("Content-Range",
        "bytes 0-99999999999999999999/*") << QStringLiteral("another part");
    QTest::newRow("range larger than asked for") << FakeRoute::status(206, part).withHeader("Content-Range",
        "bytes 0-999999/1000000") << QStringLiteral("another part");
    QTest::newRow("range past the whole") << FakeRoute::status(206, part).withHeader("Content-Range", "bytes 0-999/500")
                                          << QStringLiteral("another part");
}

void TestMediaDownload::failedTransfersLeaveNoFile()
{
    QFETCH(FakeRoute, route);
    QFETCH(QString, failureMentions);

    const Transfer transfer = downloadRoute(route);
    QVERIFY(transfer.finished);
    QVERIFY(!transfer.ok);
    // An empty failureMentions is contained in every string, so the next check makes sure a
    // failure text was given at all.
    QVERIFY2(transfer.failure.contains(failureMentions), qPrintable(transfer.failure));
    QVERIFY(!transfer.failure.isEmpty());
    // Every failure path deletes the partial target file.
    QVERIFY(!QFile::exists(m_target));
}

void TestMediaDownload::refusedAddressWaitsForANewOne()
{
    // The first address serves the first piece, then refuses (it expired); the second serves all.
    const QUrl expiring = m_service.url(QStringLiteral("/expiring.m4a"));
    const QUrl renewed = m_service.url(QStringLiteral("/renewed.m4a"));
    // Per the test's comment, the first address serves only the first piece and answers 403
    // afterwards.
    m_service.addRoute(expiring, FakeRoute::bytes(m_media).onlyWithHeader("Range", "bytes=0-", FakeRoute::status(403)));
    m_service.addRoute(renewed, FakeRoute::bytes(m_media));
    // Only with this setting does a 403 emit addressRefused and wait, instead of failing the
    // transfer.
    m_downloader->setWaitForNewAddressOn403(true);
    QObject context;
    // resume() is called from inside the addressRefused handler, with the renewed address and a
    // different agent.
    connect(m_downloader.get(), &MediaDownload::addressRefused, &context, [this, renewed] {
        m_downloader->resume(renewed, { { "User-Agent", "Renewed/1.0" } });
    });

    const Transfer transfer = download(*m_downloader, expiring, m_target);
    QVERIFY2(transfer.ok, qPrintable(transfer.failure));
    QFile file(m_target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_media);
    QList<FakeRequest> atRenewed;
    for (const FakeRequest& request : m_service.requests()) {
        if (request.url.path() == renewed.path())
            atRenewed.append(request);
    }
    QVERIFY(!atRenewed.isEmpty());
    // The second 65536-byte piece runs from byte 65536 to byte 131071 inclusive, so the new
    // address continues where the first one stopped.
    QCOMPARE(atRenewed.constFirst().header("Range"), QByteArray("bytes=65536-131071")); // from the same byte
    QCOMPARE(atRenewed.constFirst().header("User-Agent"), QByteArray("Renewed/1.0"));
}

void TestMediaDownload::stopEndsTheTransferAndDeletesThePartialFile()
{
    // 2000 bytes in each paced step keeps the transfer far from its end when stop() is called.
    m_service.addRoute(m_service.url(QStringLiteral("/slow.m4a")), FakeRoute::bytes(m_media).paced(2000, 20));
    QSignalSpy progress(m_downloader.get(), &MediaDownload::progressChanged);
    QSignalSpy finished(m_downloader.get(), &MediaDownload::finished);
    m_downloader->start(m_service.url(QStringLiteral("/slow.m4a")), {}, m_target);
    // The first progress report means the transfer is under way and has already created the target
    // file.
    QVERIFY(progress.wait(5000));
    QVERIFY(QFile::exists(m_target));

    m_downloader->stop();
    // finished must not be emitted synchronously inside stop().
    QCOMPARE(finished.size(), 0); // reported from the event loop, not from inside stop()
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    // A stop reports failure with an empty text, unlike the error paths, which always give one.
    QCOMPARE(finished.first().at(1).toString(), QString());
    QVERIFY(!QFile::exists(m_target));
    // Time for a second finished to show up if one were emitted.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
}

void TestMediaDownload::fileThatCannotBeCreatedFailsWithoutARequest()
{
    m_service.addRoute(m_service.url(QStringLiteral("/media.m4a")), FakeRoute::bytes(m_media));
    const Transfer transfer = download(*m_downloader, m_service.url(QStringLiteral("/media.m4a")),
        m_folder.filePath(QStringLiteral("missing/Song.flv")));
    QVERIFY(transfer.finished);
    QVERIFY(!transfer.ok);
    QVERIFY2(transfer.failure.contains(QStringLiteral("Cannot create")), qPrintable(transfer.failure));
    // The target folder does not exist, so the file cannot be opened and no request reaches the
    // service.
    QCOMPARE(m_service.requests().size(), 0);
}

// A full disk, made with the file-size limit of this process: writes past it fail.
void TestMediaDownload::fileThatCannotBeWrittenFails()
{
    m_service.addRoute(m_service.url(QStringLiteral("/media.m4a")), FakeRoute::bytes(m_media));
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // The first 65536-byte piece fits under 100000 bytes; the second one crosses the limit.
    small.rlim_cur = 100000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Transfer transfer = download(*m_downloader, m_service.url(QStringLiteral("/media.m4a")), m_target);
    // The limit and the handler are restored before the checks below, so a failing QVERIFY that
    // returns early cannot leave them in place.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(transfer.finished);
    QVERIFY(!transfer.ok);
    QVERIFY2(transfer.failure.contains(QStringLiteral("Cannot write")), qPrintable(transfer.failure));
    QVERIFY(!QFile::exists(m_target));
}

// Runs the tests under a QCoreApplication, which gives the event loop the signal spies wait on.
QTEST_GUILESS_MAIN(TestMediaDownload)
#include "tst_mediadownload.moc"
