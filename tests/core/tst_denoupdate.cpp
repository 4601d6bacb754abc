/*
 * Checks DenoUpdate against a release served by a loopback FakeVideoService. For each test, init
 * gives it its own TestEnvironment, service and network manager and sets an environment variable
 * that points release lookups at the service; cleanup tears these down. The update helper runs one
 * DenoUpdate to its finished signal. One test installs a release, then checks the tools folder
 * contents, the tools record, that findJsRuntime picks the installed copy and that a second run is
 * up to date. The other refuses a tampered zip and a version that doesn't qualify, leaving no
 * program and no partial folder.
 */
#include "core/tools/denoupdate.h"
#include "core/tools/resolverplan.h"
#include "core/tools/toolsfolder.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "tools/fakerelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// Lets Problem values sit in the problem column of refusesABadRelease_data.
Q_DECLARE_METATYPE(ToolUpdateResult::Problem)

#include <memory>

// Installing Deno from a zip release on a loopback server, checked by its .sha256sum and by the
// version the unpacked program reports.
class TestDenoUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void installsAQualifyingReleaseAndUsesIt();
    void refusesABadRelease_data();
    void refusesABadRelease();

private:
    ToolUpdateResult update();

    // Built anew in init and dropped in cleanup, so no test sees another test's files, routes or
    // connections.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeVideoService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestDenoUpdate::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_service = std::make_unique<FakeVideoService>();
    QVERIFY(m_service->start());
    m_network = std::make_unique<QNetworkAccessManager>();
    // Points release lookups at the fake service's base URL for the whole test; cleanup removes
    // it.
    qputenv("QUAVERLY_RELEASES_URL", FakeRelease::base(*m_service).toString().toUtf8());
}

void TestDenoUpdate::cleanup()
{
    // The variable is unset first, then the objects go in the reverse order of their creation.
    qunsetenv("QUAVERLY_RELEASES_URL");
    m_network.reset();
    m_service.reset();
    m_env.reset();
}

ToolUpdateResult TestDenoUpdate::update()
{
    DenoUpdate updater(*m_network, m_env->toolsFolder());
    QSignalSpy finished(&updater, &DenoUpdate::finished);
    updater.start();
    // A run that never finishes becomes a Failed result whose detail says so, so the checks below
    // fail with a readable reason.
    if (!finished.wait(30000))
        return { ToolUpdateResult::Outcome::Failed, ToolUpdateResult::Problem::None, {},
            QStringLiteral("(never finished)") };
    return finished.at(0).at(0).value<ToolUpdateResult>();
}

void TestDenoUpdate::installsAQualifyingReleaseAndUsesIt()
{
    FakeDenoRelease(QByteArray("2.5.4")).serve(*m_service);
    const ToolUpdateResult result = update();
    QCOMPARE(result.detail, QString());
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Installed);
    QCOMPARE(result.version, QStringLiteral("2.5.4"));
    const QString deno = DenoUpdate::installedPath(m_env->toolsFolder());
    QVERIFY(QFileInfo(deno).isExecutable());
    // Only the program and its record remain, so no download or unpacked folder is left behind.
    QCOMPARE(QDir(m_env->toolsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList { QStringLiteral("deno"), QStringLiteral("tools.json") }));
    QCOMPARE(
        ToolsRecord::load(m_env->toolsFolder()).tools.value(QStringLiteral("deno")).version, QStringLiteral("2.5.4"));

    // The runtime today's yt-dlp is given is this copy.
    std::optional<JsRuntime> found;
    QObject context;
    // The lookup answers through the callback, which is tied to context, so QTRY_VERIFY keeps the
    // event loop running until it does.
    findJsRuntime(m_env->toolsFolder(), &context, [&found](const JsRuntime& runtime) { found = runtime; });
    QTRY_VERIFY(found.has_value());
    QCOMPARE(found->path, deno);

    m_service->clearRequests();
    // A second run with the same release finds the installed version current and asks only for the
    // checksum file.
    QCOMPARE(update().outcome, ToolUpdateResult::Outcome::UpToDate);
    QCOMPARE(m_service->requests().size(), 1); // the checksum file only
}

void TestDenoUpdate::refusesABadRelease_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<ToolUpdateResult::Problem>("problem");
    // The tampered row serves a 9.9.9 zip under the 2.5.4 checksum, so it fails the .sha256sum
    // check; the 2.2.0 row passes that check but is refused as DoesNotRun once the unpacked
    // program's version is checked.
    QTest::newRow("tampered zip") << QByteArray("2.5.4") << true << ToolUpdateResult::Problem::ChecksumMismatch;
    QTest::newRow("deno 2.2.0 is too old") << QByteArray("2.2.0") << false << ToolUpdateResult::Problem::DoesNotRun;
}

void TestDenoUpdate::refusesABadRelease()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, tampered);
    QFETCH(ToolUpdateResult::Problem, problem);
    FakeDenoRelease release(version);
    if (tampered)
        release.zipRoute = FakeRoute::bytes(FakeDenoRelease(QByteArray("9.9.9")).zip);
    release.serve(*m_service);
    const ToolUpdateResult result = update();
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(result.problem, problem);
    QVERIFY(!QFileInfo::exists(DenoUpdate::installedPath(m_env->toolsFolder())));
    // The partial folder's name is the tools folder path plus ".part-deno", a sibling of the tools
    // folder rather than an entry in it.
    QVERIFY(!QFileInfo::exists(m_env->toolsFolder() + QStringLiteral(".part-deno")));
}

QTEST_GUILESS_MAIN(TestDenoUpdate)
#include "tst_denoupdate.moc"
