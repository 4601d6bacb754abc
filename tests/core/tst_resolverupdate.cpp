/*
 * Runs ResolverUpdate end to end against a fake release server. init gives each test a fresh
 * environment, server and network manager, and passes the releases address through the
 * QUAVERLY_RELEASES_URL variable. FakeRelease serves a build script, its checksum list and a
 * signature made by a test key, which initTestCase makes trusted once. Each test damages or
 * withholds one piece and checks the result's outcome and problem, the tools folder's entries and
 * the tools.json record. The file also repeats the key and checksum-line checks of the release
 * verifier.
 */
#include "core/tools/toollookup.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/resolverupdate.h"
#include "core/tools/toolsfolder.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "tools/fakerelease.h"
#include "tools/testsigningkey.h"
#include "tools/toolscripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Needed so the Problem enum can be a test data column.
Q_DECLARE_METATYPE(ToolUpdateResult::Problem)

// Installing and updating the program's own yt-dlp from a release server on loopback, signed by
// a key made at test time and trusted through the code seam.
class TestResolverUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void installsAGoodReleaseAndThenRunsIt();
    void secondUpdateWithNothingNewDownloadsNothing();
    void refusesADamagedRelease_data();
    void refusesADamagedRelease();
    void refusesPlainHttpOutsideLoopback();
    void stopLeavesNothingBehind();
    void trustsYtDlpsReleaseKeyOnly();
    void checksumLines_data();
    void checksumLines();

private:
    // Runs one update and returns its result, or a Failed result that names a hang or a double
    // finish.
    ToolUpdateResult update();
    QString installed() const { return ResolverUpdate::installedPath(m_env->toolsFolder()); }
    QStringList toolsFolderEntries() const;

    // m_key signs the good releases and is trusted; m_otherKey is never trusted, for the
    // unknown-key case.
    TestSigningKey m_key;
    TestSigningKey m_otherKey;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeVideoService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestResolverUpdate::initTestCase()
{
    QVERIFY(m_key.isValid());
    QVERIFY(m_otherKey.isValid());
    // The test key joins the trusted set once for the whole run, before any update starts.
    addTrustedReleaseKey(m_key.publicKey());
}

void TestResolverUpdate::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_service = std::make_unique<FakeVideoService>();
    QVERIFY(m_service->start());
    m_network = std::make_unique<QNetworkAccessManager>();
    // Points the updater at the fake server; a test may override this, and cleanup removes it.
    qputenv("QUAVERLY_RELEASES_URL", FakeRelease::base(*m_service).toString().toUtf8());
}

void TestResolverUpdate::cleanup()
{
    qunsetenv("QUAVERLY_RELEASES_URL");
    m_network.reset();
    m_service.reset();
    m_env.reset();
}

ToolUpdateResult TestResolverUpdate::update()
{
    ResolverUpdate updater(*m_network, m_env->toolsFolder());
    // A shortened stall limit, so a route that stops sending fails the run quickly instead of
    // hanging the test.
    updater.setStallTimeout(2000);
    QSignalSpy finished(&updater, &ResolverUpdate::finished);
    updater.start();
    if (!finished.wait(30000))
        return { ToolUpdateResult::Outcome::Failed, ToolUpdateResult::Problem::None, {},
            QStringLiteral("(never finished)") };
    // A brief pause after the first finished signal lets a stray second one arrive and be caught
    // below.
    QTest::qWait(50);
    if (finished.count() != 1)
        return { ToolUpdateResult::Outcome::Failed, ToolUpdateResult::Problem::None, {},
            QStringLiteral("(finished twice)") };
    // The result is the signal's first argument.
    return finished.at(0).at(0).value<ToolUpdateResult>();
}

QStringList TestResolverUpdate::toolsFolderEntries() const
{
    // Hidden files are listed too, so a leftover temporary file would make the comparison fail.
    return QDir(m_env->toolsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestResolverUpdate::installsAGoodReleaseAndThenRunsIt()
{
    // Debian's copy on the path is older than the release: once installed, the new copy is used.
    const QByteArray build = FakeRelease::buildScript("2026.10.26");
    FakeRelease(build, m_key).serve(*m_service);

    const ToolUpdateResult result = update();
    QCOMPARE(result.detail, QString());
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Installed);
    QCOMPARE(result.version, QStringLiteral("2026.10.26"));

    QFile file(installed());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), build);
    QVERIFY(QFileInfo(installed()).isExecutable());
    // Exactly the record and the build remain, sorted by name, and no partial download is left.
    QCOMPARE(toolsFolderEntries(), (QStringList { QStringLiteral("tools.json"), installedResolverName() }));
    const ToolsRecord record = ToolsRecord::load(m_env->toolsFolder());
    QCOMPARE(record.tools.value(QStringLiteral("yt-dlp")).version, QStringLiteral("2026.10.26"));
    // The record's hash matches the file as installed, and its source is the asset's address on
    // the fake server.
    QCOMPARE(record.tools.value(QStringLiteral("yt-dlp")).sha256, fileSha256(installed()));
    QCOMPARE(record.tools.value(QStringLiteral("yt-dlp")).source,
        FakeRelease::address(*m_service, resolverReleaseAssetName()).toString());
    // The last check time is now, within a minute, in UTC.
    QVERIFY(qAbs(record.lastCheck.secsTo(QDateTime::currentDateTimeUtc())) < 60);

    QCOMPARE(findResolver(m_env->services().paths), installed());
}

void TestResolverUpdate::secondUpdateWithNothingNewDownloadsNothing()
{
    FakeRelease(FakeRelease::buildScript("2026.10.26"), m_key).serve(*m_service);
    QCOMPARE(update().outcome, ToolUpdateResult::Outcome::Installed);
    // Requests are cleared so that only the second run's requests are counted.
    m_service->clearRequests();

    const ToolUpdateResult again = update();
    QCOMPARE(again.outcome, ToolUpdateResult::Outcome::UpToDate);
    QCOMPARE(again.version, QStringLiteral("2026.10.26"));
    // No request may fetch the build itself when the listed version is already installed.
    for (const FakeRequest& request : m_service->requests())
        QVERIFY2(!request.url.path().endsWith(resolverReleaseAssetName()), qPrintable(request.url.toString()));
    QCOMPARE(m_service->requests().size(), 2); // the checksum list and its signature
}

void TestResolverUpdate::refusesADamagedRelease_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<ToolUpdateResult::Problem>("problem");
    using P = ToolUpdateResult::Problem;
    QTest::newRow("tampered build") << 0 << P::ChecksumMismatch;
    QTest::newRow("bad signature") << 1 << P::BadSignature;
    QTest::newRow("missing signature") << 2 << P::Unreachable;
    QTest::newRow("no signature in the file") << 3 << P::NotSigned;
    QTest::newRow("signed by another key") << 4 << P::UnknownKey;
    QTest::newRow("build not found") << 5 << P::Unreachable;
    QTest::newRow("truncated build") << 6 << P::Unreachable;
    QTest::newRow("redirect to http") << 7 << P::Unreachable;
    QTest::newRow("build that does not run") << 8 << P::DoesNotRun;
}

void TestResolverUpdate::refusesADamagedRelease()
{
    QFETCH(int, damage);
    QFETCH(ToolUpdateResult::Problem, problem);
    // An earlier good update put a working copy in place.
    const QByteArray previous = FakeRelease::buildScript("2026.01.01");
    FakeRelease(previous, m_key).serve(*m_service);
    QCOMPARE(update().outcome, ToolUpdateResult::Outcome::Installed);
    // The record from the good install, compared after the failed update.
    const ToolsRecord before = ToolsRecord::load(m_env->toolsFolder());

    // The 8,192 '#' bytes of padding make the build longer than the 4,096 bytes kept when the
    // connection is cut in case 6.
    FakeRelease release(FakeRelease::buildScript("2026.10.26") + QByteArray(8192, '#'), m_key);
    switch (damage) {
    case 0:
        // The served bytes differ from the ones listed in the checksum file because a shell line
        // is appended, so the hash check must catch it.
        release.buildRoute = FakeRoute::bytes(release.build + "rm -rf \"$HOME\"\n");
        break;
    case 1:
        // The signature is made by the trusted key, but over different text than the checksum
        // list.
        release.signature = m_key.sign(release.sums + "x");
        break;
    case 2:
        release.signatureRoute = FakeRoute::status(404);
        break;
    case 3:
        // PGP armour with no signature inside.
        release.signature = "-----BEGIN PGP SIGNATURE-----\nnot one\n-----END PGP SIGNATURE-----\n";
        break;
    case 4:
        release.signature = m_otherKey.sign(release.sums);
        break;
    case 5:
        release.buildRoute = FakeRoute::status(404);
        break;
    case 6:
        // The connection drops after 4,096 bytes of the build.
        release.buildRoute = FakeRoute::bytes(release.build).droppingAfter(4096);
        break;
    case 7:
        // A redirect to plain http must not be followed, so the run fails as unreachable.
        release.buildRoute = FakeRoute::redirect(302, "http://objects.example/yt-dlp_linux");
        break;
    case 8:
        // A build that is correctly signed and listed but exits with status 3 must still be
        // refused.
        release = FakeRelease("#!/bin/sh\nexit 3\n", m_key);
        break;
    default:
        QFAIL("no such damage");
    }
    release.serve(*m_service);

    const ToolUpdateResult result = update();
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(result.problem, problem);
    QVERIFY(!result.detail.isEmpty());
    QFile file(installed());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Whatever the damage, the earlier good copy is left byte for byte as it was.
    QCOMPARE(file.readAll(), previous);
    QCOMPARE(toolsFolderEntries(), (QStringList { QStringLiteral("tools.json"), installedResolverName() }));
    QCOMPARE(ToolsRecord::load(m_env->toolsFolder()).tools.value(QStringLiteral("yt-dlp")).sha256,
        before.tools.value(QStringLiteral("yt-dlp")).sha256);
    for (const FakeRequest& request : m_service->requests())
        QVERIFY2(request.url.host() != u"objects.example", "followed a redirect to plain http");
}

void TestResolverUpdate::refusesPlainHttpOutsideLoopback()
{
    // A plain http address that is not loopback overrides init's value; the run must refuse before
    // sending anything.
    qputenv("QUAVERLY_RELEASES_URL", "http://releases.example");
    const ToolUpdateResult result = update();
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(result.problem, ToolUpdateResult::Problem::Unreachable);
    // The detail mentions https, naming the scheme required.
    QVERIFY(result.detail.contains(u"https"));
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(!QFileInfo::exists(installed()));
}

void TestResolverUpdate::stopLeavesNothingBehind()
{
    // 1 MiB of padding, sent 16,384 bytes per step, takes at least 64 steps, so there is time to
    // stop the download midway.
    FakeRelease release(FakeRelease::buildScript("2026.10.26") + QByteArray(1 << 20, '#'), m_key);
    release.buildRoute = FakeRoute::bytes(release.build).paced(16384, 50);
    release.serve(*m_service);
    ResolverUpdate updater(*m_network, m_env->toolsFolder());
    QSignalSpy finished(&updater, &ResolverUpdate::finished);
    QSignalSpy progress(&updater, &ResolverUpdate::progressChanged);
    updater.start();
    // The .part file sits beside the tools folder and is named after it; when it appears, the
    // download has begun.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_env->toolsFolder() + QStringLiteral(".part")), 10000);
    QTRY_VERIFY(!progress.isEmpty());
    // Stop only after some progress, so that the stop interrupts a download in flight.
    updater.stop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).value<ToolUpdateResult>().outcome, ToolUpdateResult::Outcome::Stopped);
    QVERIFY(!QFileInfo::exists(installed()));
    // Stopping also removes the partial file, and nothing is installed.
    QVERIFY(!QFileInfo::exists(m_env->toolsFolder() + QStringLiteral(".part")));
}

void TestResolverUpdate::trustsYtDlpsReleaseKeyOnly()
{
    QVERIFY(isTrustedReleaseKey(QStringLiteral("AC0C BBE6 848D 6A87 3464 AF4E 57CF 6593 3B5A 7581")));
    QVERIFY(!isTrustedReleaseKey(QStringLiteral("0000 BBE6 848D 6A87 3464 AF4E 57CF 6593 3B5A 7581")));
}

void TestResolverUpdate::checksumLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("single");
    const QByteArray hash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF";
    const QString lower = QString::fromLatin1(hash).toLower();
    QTest::newRow("sha256sum text mode") << hash + "  yt-dlp_linux\n" << lower << lower;
    QTest::newRow("sha256sum binary mode") << hash + " *yt-dlp_linux\n" << lower << lower;
    QTest::newRow("another file only") << hash + "  yt-dlp_linux.zip\n" << QString() << lower;
    QTest::newRow("windows form") << "Algorithm : SHA256\r\nHash      : " + hash.toUpper() + "\r\nPath : x.zip\r\n"
                                  << QString() << lower;
    // Too short to be a SHA-256 hash, so both lookups give an empty string.
    QTest::newRow("short hash") << QByteArray("0123abcd  yt-dlp_linux\n") << QString() << QString();
}

void TestResolverUpdate::checksumLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, listed);
    QFETCH(QString, single);
    QCOMPARE(checksumFor(text, QStringLiteral("yt-dlp_linux")), listed);
    QCOMPARE(singleChecksum(text), single);
}

QTEST_GUILESS_MAIN(TestResolverUpdate)
#include "tst_resolverupdate.moc"
