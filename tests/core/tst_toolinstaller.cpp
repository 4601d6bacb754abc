/*
 * Drives the tool installer end to end against a fake release server on loopback. For each test,
 * init creates a fresh environment, service and network manager and points the release address
 * variable at the service, and cleanup undoes them in reverse order. Helpers build small shell
 * programs that answer for a tool and wrap them in a FakeRelease signed with the key trusted once
 * in initTestCase; update() then runs one ToolInstaller until its single finished signal. Damage
 * rows change one route, file or program of a release before it is served, and tests check the
 * result, the tools folder entries, the installed bytes and the tools record.
 */
#include "core/platform/fileexchange.h"
#include "core/platform/ownerlock.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/resolverplan.h"
#include "core/tools/toolinstaller.h"
#include "core/tools/toollookup.h"
#include "core/tools/toolreleases.h"
#include "core/tools/toolsmaintenance.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolsfolderlock.h"
#include "core/tools/toolupdatemessage.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "tools/fakerelease.h"
#include "tools/testsigningkey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// yt-dlp as a single file, yt-dlp where the release also offers the unpacked build, Deno.
enum class Tool { YtDlp, YtDlpUnpacked, Deno };

// The ways a release can be refused, each served by a loopback release server.
enum class Damage {
    TamperedBuild,
    BadSignature,
    MissingSignature,
    NoSignatureInFile,
    SignedByAnotherKey,
    ChecksumsNotFound,
    ChecksumsListNothing,
    BuildNotFound,
    TruncatedBuild,
    RedirectToHttp,
    SilentServer,
    DrippingServer,
    SlowPastTheDeadline,
    DoesNotRun,
    BelowTheVersionFloor,
    // The program deletes itself once run, so the later move into place finds nothing; see
    // goneOnceRun.
    GoneBeforePlacing,
    EntryOutsideTree,
    SymlinkOut,
    SymlinkUpAndOut,
    // Served as 10000 extra zip entries on top of the program, so the build holds one more than
    // the limit named in the expected detail.
    TooManyEntries,
};

// What the installer is given.
ToolRelease offered(Tool tool)
{
    // Both yt-dlp variants give the installer the same release; which build gets installed depends
    // only on what the service serves.
    return tool == Tool::Deno ? denoRelease() : ytDlpRelease();
}

// The build of it that the release on the service installs.
ToolRelease described(Tool tool)
{
    // For Deno and the single-file yt-dlp this is the same release the installer was given.
    return tool == Tool::YtDlpUnpacked ? ytDlpRelease().unpacked() : offered(tool);
}

// A comment line of hex digits: bulk that a zip cannot squeeze away and a shell skips.
QByteArray padding(int bytes)
{
    // Each round hashes the previous digest, and its 32 bytes become 64 hex digits. For 64 * 1024
    // bytes that is exactly 1024 rounds, and the line comes to 65538 bytes with the '#' and the
    // newline.
    QByteArray digits;
    QByteArray seed = "padding";
    while (digits.size() < bytes) {
        seed = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
        digits += seed.toHex();
    }
    // left() trims the last round when the size is not a multiple of 64.
    return "#" + digits.left(bytes) + "\n";
}

// A program of the tool that answers --version as that tool does.
// The unpacked one fails without the library beside it, as a real unpacked build does.
QByteArray programOf(Tool tool, const QByteArray& version)
{
    if (tool == Tool::Deno)
        return FakeDenoRelease::programScript(version);
    // Only the yt-dlp variants reach this point; the Deno program is returned whole above.
    const QByteArray script = FakeRelease::buildScript(version);
    if (tool == Tool::YtDlp)
        return script;
    // The library check goes just after the first line, the interpreter line, so the shell still
    // runs it. With no newline at all, indexOf gives -1 and the check goes at the very start.
    const qsizetype firstLineEnd = script.indexOf('\n') + 1;
    // The inserted line exits with status 7 when the library file is not in the program's own
    // folder.
    return script.left(firstLineEnd) + "[ -f \"$(dirname \"$0\")/" + FakeRelease::unpackedLibrary().toUtf8()
        + "\" ] || exit 7\n" + script.mid(firstLineEnd);
}

// The program deletes itself (an unpacked build its whole folder) while it answers, as a virus
// scanner may take a new file away.
QByteArray goneOnceRun(Tool tool, const QByteArray& script)
{
    // Just before it answers: an unpacked build has looked for its library by then.
    const qsizetype answer = script.indexOf("if [");
    // With no "if [" in the script, the removal goes after the first line instead.
    const qsizetype at = answer >= 0 ? answer : script.indexOf('\n') + 1;
    // The unpacked build's program sits inside its own folder, so removing dirname of $0 takes the
    // whole build away.
    const QByteArray removal = tool == Tool::YtDlpUnpacked ? "rm -rf \"$(dirname \"$0\")\"\n" : "rm -f \"$0\"\n";
    return script.left(at) + removal + script.mid(at);
}

// The entries an unpacked build's zip holds besides its program for the damage: one that would
// land outside its folder, or more than any build holds.
QList<FakeRelease::ZipMember> damagingMembers(Damage damage)
{
    // These 10000 entries are in addition to the build's program, so the zip ends up with more
    // than 10000 entries.
    if (damage == Damage::TooManyEntries) {
        QList<FakeRelease::ZipMember> members;
        for (int index = 0; index < 10000; ++index)
            members.append({ QStringLiteral("_internal/many/%1").arg(index), "x" });
        return members;
    }
    // Three levels up from where the entry is unpacked; refusesABadRelease later checks that
    // nothing called escaped appears beside the tools folder.
    if (damage == Damage::EntryOutsideTree)
        return { { QStringLiteral("../../../escaped"), "#!/bin/sh\n" } };
    if (damage == Damage::SymlinkOut)
        return { { QStringLiteral("_internal/home"), "/home", 0120777 } };
    if (damage == Damage::SymlinkUpAndOut)
        return { { QStringLiteral("_internal/up"), "../../..", 0120777 } };
    // Every other damage, including the default TamperedBuild that release() uses, adds no
    // entries.
    return {};
}

// Every transfer stalls out after 2 s of silence. Only the two pacing damages add a rate floor or
// an overall deadline, so in other tests a slow but steady server is never cut off.
TransferLimits limitsFor(Damage damage)
{
    TransferLimits limits;
    // Matches the "sent nothing for 2 s" that the silent-server row expects in the detail.
    limits.stallMilliseconds = 2000;
    if (damage == Damage::DrippingServer) {
        // A floor of 1000 bytes per second, measured over one-second windows.
        limits.lowestBytesPerSecond = 1000;
        limits.rateWindowMilliseconds = 1000;
    }
    if (damage == Damage::SlowPastTheDeadline)
        limits.deadlineMilliseconds = 1000;
    return limits;
}

} // namespace

// The data columns and QFETCH need these types registered, and so do the QVariant reads of signal
// arguments.
Q_DECLARE_METATYPE(Tool)
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(ToolUpdateResult::Problem)

// Installing and updating the program's own tools (yt-dlp, Deno) from a release server on
// loopback; yt-dlp's checksum list is signed by a key made at test time and trusted through the
// code seam. Every case runs for each tool its release check allows.
class TestToolInstaller : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void installsAGoodReleaseThatTheProgramThenUses_data();
    void installsAGoodReleaseThatTheProgramThenUses();
    // A _data function that only calls eachTool runs its test once for each of the three tool
    // rows.
    void secondUpdateWithNothingNewDownloadsNothing_data() { eachTool(); }
    void secondUpdateWithNothingNewDownloadsNothing();
    void refusesABadRelease_data();
    void refusesABadRelease();
    void refusesPlainHttpOutsideLoopback_data() { eachTool(); }
    void refusesPlainHttpOutsideLoopback();
    void stopLeavesNothingBehind_data() { eachTool(); }
    void stopLeavesNothingBehind();
    void unpackedBuildReplacesTheSingleFile();
    void placementKilledBetweenRenamesIsUndoneAtStart_data() { eachTool(); }
    void placementKilledBetweenRenamesIsUndoneAtStart();
    void exchangeSwapsTwoFilesInOneStep();
    void twoUpdatesAtOnceInstallOnce_data() { eachTool(); }
    void twoUpdatesAtOnceInstallOnce();
    void lockLeftInTheToolsFolder_data();
    void lockLeftInTheToolsFolder();
    void largeUnpackLeavesTheCallingThreadFree();

private:
    static void eachTool();
    // The default limits are those of a damage that changes no limits, which leaves only the 2 s
    // stall limit.
    ToolUpdateResult update(Tool tool, const TransferLimits& limits = limitsFor(Damage::TamperedBuild));
    // TamperedBuild as the default damage only matters here for the zip entries, and it adds none.
    FakeRelease release(Tool tool, const QByteArray& program, Damage damage = Damage::TamperedBuild) const;
    // The program of the tool in the tools folder.
    QString installed(Tool tool) const { return described(tool).programPath(m_env->toolsFolder()); }
    // The folder where an installer builds the new copy before moving it into place; tests check
    // it is gone after every failure or stop.
    QString partFolder(Tool tool) const { return m_env->toolsFolder() + described(tool).partFolderName; }
    QByteArray installedBytes(Tool tool) const;
    QStringList toolsFolderEntries() const;
    // Where the program looks for the tool once it is installed.
    QString foundByTheProgram(Tool tool) const;

    // Trusted in initTestCase and used to sign every served checksum list.
    TestSigningKey m_key;
    // A valid key that is never trusted, used for the "signed by another key" row.
    TestSigningKey m_otherKey;
    // These are held by pointer so that init and cleanup can create each one afresh per test and
    // destroy it.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeVideoService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestToolInstaller::initTestCase()
{
    // Without valid keys, every signed release would fail for the wrong reason.
    QVERIFY(m_key.isValid());
    QVERIFY(m_otherKey.isValid());
    // Done once, not per test, because the trusted key stays the same across all tests.
    addTrustedReleaseKey(m_key.publicKey());
}

void TestToolInstaller::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_service = std::make_unique<FakeVideoService>();
    QVERIFY(m_service->start());
    m_network = std::make_unique<QNetworkAccessManager>();
    // Every installer in the test reads its release address from this variable, so each test talks
    // only to its own service.
    qputenv("QUAVERLY_RELEASES_URL", FakeRelease::base(*m_service).toString().toUtf8());
}

void TestToolInstaller::cleanup()
{
    // Unset first, because refusesPlainHttpOutsideLoopback overwrites the variable and the next
    // init sets it again.
    qunsetenv("QUAVERLY_RELEASES_URL");
    m_network.reset();
    m_service.reset();
    m_env.reset();
}

// Three rows, so a test fed by this runs for the single-file yt-dlp, the unpacked yt-dlp and Deno.
void TestToolInstaller::eachTool()
{
    QTest::addColumn<Tool>("tool");
    QTest::newRow("yt-dlp") << Tool::YtDlp;
    QTest::newRow("yt-dlp unpacked") << Tool::YtDlpUnpacked;
    QTest::newRow("deno") << Tool::Deno;
}

ToolUpdateResult TestToolInstaller::update(Tool tool, const TransferLimits& limits)
{
    ToolInstaller installer(*m_network, m_env->toolsFolder(), offered(tool));
    installer.setTransferLimits(limits);
    QSignalSpy finished(&installer, &ToolInstaller::finished);
    installer.start();
    // A made-up Failed result rather than a test failure here, so the caller's QCOMPARE on detail
    // prints what went wrong.
    if (!finished.wait(30000))
        return { ToolUpdateResult::Outcome::Failed, ToolUpdateResult::Problem::None, {},
            QStringLiteral("(never finished)") };
    // A short pause after the first signal, so that a second finished emission can arrive and be
    // counted.
    QTest::qWait(50);
    if (finished.count() != 1)
        return { ToolUpdateResult::Outcome::Failed, ToolUpdateResult::Problem::None, {},
            QStringLiteral("(finished twice)") };
    // The first argument of the one finished emission carries the result.
    return finished.at(0).at(0).value<ToolUpdateResult>();
}

FakeRelease TestToolInstaller::release(Tool tool, const QByteArray& program, Damage damage) const
{
    // The unpacked build's zip gets the damage's extra entries; every other damage adds nothing.
    return FakeRelease(described(tool), program, &m_key, damagingMembers(damage));
}

QByteArray TestToolInstaller::installedBytes(Tool tool) const
{
    QFile file(installed(tool));
    // A readable marker instead of empty bytes, so a failed comparison shows that the file was
    // missing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not there)");
}

QStringList TestToolInstaller::toolsFolderEntries() const
{
    // Hidden entries are included so that stray dot files count as leftovers. The list is sorted
    // by name, which is why callers sort their expected lists.
    return QDir(m_env->toolsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString TestToolInstaller::foundByTheProgram(Tool tool) const
{
    // For both yt-dlp variants the lookup is synchronous and takes only the environment's paths.
    if (tool != Tool::Deno)
        return findResolver(m_env->services().paths);
    // The runtime today's yt-dlp is given.
    std::optional<JsRuntime> found;
    QObject context;
    // The Deno lookup answers through a callback, so the loop below polls up to 300 times at 50
    // ms, about 15 s, until found is set.
    findJsRuntime(m_env->toolsFolder(), &context, [&found](const JsRuntime& runtime) { found = runtime; });
    for (int waited = 0; !found && waited < 300; ++waited)
        QTest::qWait(50);
    // A marker path that never equals an installed path, so a missing answer fails the comparison
    // with readable output.
    return found ? found->path : QStringLiteral("(no answer)");
}

void TestToolInstaller::installsAGoodReleaseThatTheProgramThenUses_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QByteArray>("version");
    // Debian's yt-dlp on the path is older than the release, and no runtime on the path
    // qualifies (Debian's node is 18): once installed, the new copies are used.
    QTest::newRow("yt-dlp") << Tool::YtDlp << QByteArray("2026.10.26");
    QTest::newRow("yt-dlp unpacked") << Tool::YtDlpUnpacked << QByteArray("2026.10.26");
    QTest::newRow("deno") << Tool::Deno << QByteArray("2.5.4");
}

void TestToolInstaller::installsAGoodReleaseThatTheProgramThenUses()
{
    QFETCH(Tool, tool);
    QFETCH(QByteArray, version);
    const FakeRelease served = release(tool, programOf(tool, version));
    served.serve(*m_service);

    // Beyond the result, the checks cover the exact bytes placed, the execute bit, the folder
    // holding only the record and the tool, and every field of the record.
    const ToolUpdateResult result = update(tool);
    QCOMPARE(result.detail, QString());
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Installed);
    QCOMPARE(result.version, QString::fromLatin1(version));

    QCOMPARE(installedBytes(tool), served.program);
    QVERIFY(QFileInfo(installed(tool)).isExecutable());
    QStringList expected { QStringLiteral("tools.json"), served.tool.installedName };
    expected.sort();
    QCOMPARE(toolsFolderEntries(), expected);
    const InstalledTool recorded = ToolsRecord::load(m_env->toolsFolder()).tools.value(served.tool.name);
    QCOMPARE(recorded.version, QString::fromLatin1(version));
    // The recorded hash is that of the downloaded build, which for an unpacked build is the zip
    // rather than the program.
    QCOMPARE(recorded.sha256, QString::fromLatin1(QCryptographicHash::hash(served.build, QCryptographicHash::Sha256).toHex()));
    // Only when the build is the program itself, with no archive entry, does the hash of the
    // installed file also match the record.
    if (served.tool.archiveEntry.isEmpty())
        QCOMPARE(recorded.sha256, fileSha256(installed(tool)));
    QCOMPARE(recorded.source, served.fileAddress(*m_service, served.tool.asset).toString());
    // lastCheck must have been written by this update, within a minute of now.
    QVERIFY(qAbs(ToolsRecord::load(m_env->toolsFolder()).lastCheck.secsTo(QDateTime::currentDateTimeUtc())) < 60);

    QCOMPARE(foundByTheProgram(tool), installed(tool));
}

void TestToolInstaller::unpackedBuildReplacesTheSingleFile()
{
    // A single-file yt-dlp goes in first, so the unpacked update has something to replace.
    release(Tool::YtDlp, programOf(Tool::YtDlp, "2026.01.01")).serve(*m_service);
    QCOMPARE(update(Tool::YtDlp).outcome, ToolUpdateResult::Outcome::Installed);
    const FakeRelease unpacked = release(Tool::YtDlpUnpacked, programOf(Tool::YtDlpUnpacked, "2026.10.26"));
    unpacked.serve(*m_service);

    const ToolUpdateResult result = update(Tool::YtDlpUnpacked);
    QCOMPARE(result.detail, QString());
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Installed);
    QStringList expected { QStringLiteral("tools.json"), unpacked.tool.installedName };
    expected.sort();
    // After the unpacked update, only the record and the unpacked build's installed name remain in
    // the tools folder.
    QCOMPARE(toolsFolderEntries(), expected);
    QCOMPARE(installedBytes(Tool::YtDlpUnpacked), unpacked.program);
    QCOMPARE(foundByTheProgram(Tool::YtDlpUnpacked), installed(Tool::YtDlpUnpacked));
}

void TestToolInstaller::secondUpdateWithNothingNewDownloadsNothing()
{
    QFETCH(Tool, tool);
    const FakeRelease served = release(tool, programOf(tool, tool != Tool::Deno ? "2026.10.26" : "2.5.4"));
    served.serve(*m_service);
    const ToolUpdateResult first = update(tool);
    QCOMPARE(first.detail, QString());
    QCOMPARE(first.outcome, ToolUpdateResult::Outcome::Installed);
    // Only the requests of the second update are counted below.
    m_service->clearRequests();

    const ToolUpdateResult again = update(tool);
    QCOMPARE(again.outcome, ToolUpdateResult::Outcome::UpToDate);
    QCOMPARE(again.version, first.version);
    // The asset itself is never asked for when the version is unchanged.
    for (const FakeRequest& request : m_service->requests())
        QVERIFY2(!request.url.path().endsWith(served.tool.asset), qPrintable(request.url.toString()));
    // The checksum files only: yt-dlp's list and its signature, Deno's one hash file.
    QCOMPARE(m_service->requests().size(), checksumFiles(served.tool.checksumSource, served.tool.asset).size());
}

// Builds 58 rows: 12 damages for each of the three tools, 4 signature damages for the two yt-dlp
// variants, 4 zip damages for the unpacked build with and without a previous copy, and 2 damages
// as a first install for all three tools.
void TestToolInstaller::refusesABadRelease_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("previousCopy");
    QTest::addColumn<ToolUpdateResult::Problem>("problem");
    QTest::addColumn<QString>("detailSays");
    using P = ToolUpdateResult::Problem;
    struct Row {
        const char* name;
        Damage damage;
        P problem;
        // An empty text passes any contains() check, so those rows only require the detail to be
        // non-empty.
        const char* detailSays;
    };
    const Row everyTool[] = {
        { "tampered build", Damage::TamperedBuild, P::ChecksumMismatch, "SHA-256" },
        { "checksum file not found", Damage::ChecksumsNotFound, P::Unreachable, "404" },
        { "checksum file names nothing", Damage::ChecksumsListNothing, P::NotListed, "" },
        { "build not found", Damage::BuildNotFound, P::Unreachable, "404" },
        { "truncated build", Damage::TruncatedBuild, P::Unreachable, "" },
        { "redirect to http", Damage::RedirectToHttp, P::Unreachable, "https" },
        { "server falls silent", Damage::SilentServer, P::Unreachable, "sent nothing for 2 s" },
        { "server drips a byte at a time", Damage::DrippingServer, P::Unreachable, "bytes per second" },
        { "server slower than the deadline", Damage::SlowPastTheDeadline, P::Unreachable, "did not arrive within" },
        { "build that does not run", Damage::DoesNotRun, P::DoesNotRun, "" },
        { "build below the version floor", Damage::BelowTheVersionFloor, P::DoesNotRun, "" },
        // Placing fails after the previous copy was moved aside: it is put back.
        { "new copy gone before placing", Damage::GoneBeforePlacing, P::CannotInstall, "cannot move the new copy" },
    };
    // Deno is left out of these rows because only yt-dlp's checksum list has a signature to
    // damage.
    const Row signedOnly[] = {
        { "bad signature", Damage::BadSignature, P::BadSignature, "" },
        { "missing signature", Damage::MissingSignature, P::Unreachable, "" },
        { "no signature in the file", Damage::NoSignatureInFile, P::NotSigned, "" },
        { "signed by another key", Damage::SignedByAnotherKey, P::UnknownKey, "" },
    };
    // Rows without a previous copy get ", first install" added to their name.
    const auto add = [](const char* tool, Tool kind, const Row& row, bool previousCopy) {
        QTest::addRow("%s, %s%s", tool, row.name, previousCopy ? "" : ", first install")
            << kind << row.damage << previousCopy << row.problem << QString::fromLatin1(row.detailSays);
    };
    const Row unpackedOnly[] = {
        { "entry outside its folder", Damage::EntryOutsideTree, P::DoesNotRun, "outside its folder" },
        { "symlink to an absolute path", Damage::SymlinkOut, P::DoesNotRun, "symbolic link out" },
        { "symlink up and out", Damage::SymlinkUpAndOut, P::DoesNotRun, "symbolic link out" },
        { "more entries than a build holds", Damage::TooManyEntries, P::DoesNotRun, "more than 10000 entries" },
    };
    for (const Row& row : everyTool) {
        add("yt-dlp", Tool::YtDlp, row, true);
        add("yt-dlp unpacked", Tool::YtDlpUnpacked, row, true);
        add("deno", Tool::Deno, row, true);
    }
    for (const Row& row : signedOnly) {
        add("yt-dlp", Tool::YtDlp, row, true);
        add("yt-dlp unpacked", Tool::YtDlpUnpacked, row, true);
    }
    for (const Row& row : unpackedOnly) {
        add("yt-dlp unpacked", Tool::YtDlpUnpacked, row, true);
        // The zip damages run both ways, to show that a refused unpacked build leaves neither a
        // partial folder nor any other trace.
        add("yt-dlp unpacked", Tool::YtDlpUnpacked, row, false);
    }
    // Nothing is left where there was nothing before.
    for (const Row& row : { everyTool[0], everyTool[10] }) {
        add("yt-dlp", Tool::YtDlp, row, false);
        add("yt-dlp unpacked", Tool::YtDlpUnpacked, row, false);
        add("deno", Tool::Deno, row, false);
    }
}

void TestToolInstaller::refusesABadRelease()
{
    QFETCH(Tool, tool);
    QFETCH(Damage, damage);
    QFETCH(bool, previousCopy);
    QFETCH(ToolUpdateResult::Problem, problem);
    QFETCH(QString, detailSays);
    // The previous copy's version is older than the one served below, so the update has something
    // newer to offer.
    const QByteArray previous = programOf(tool, tool != Tool::Deno ? "2026.01.01" : "2.4.0");
    if (previousCopy) {
        // An earlier good update put a working copy in place.
        release(tool, previous).serve(*m_service);
        QCOMPARE(update(tool).outcome, ToolUpdateResult::Outcome::Installed);
    }
    const ToolsRecord before = ToolsRecord::load(m_env->toolsFolder());
    const ToolRelease described = ::described(tool);

    // 64 KiB of padding makes the build large enough for halving, stalling and pacing to hit
    // mid-transfer; the '#' keeps the shell from running it.
    QByteArray program = programOf(tool, tool != Tool::Deno ? "2026.10.26" : "2.5.4") + padding(64 * 1024);
    if (damage == Damage::DoesNotRun)
        program = "#!/bin/sh\nexit 3\n";
    else if (damage == Damage::BelowTheVersionFloor)
        program = programOf(tool, tool != Tool::Deno ? "unknown" : "2.2.0");
    else if (damage == Damage::GoneBeforePlacing)
        program = goneOnceRun(tool, program);
    FakeRelease served = release(tool, program, damage);
    switch (damage) {
    case Damage::TamperedBuild:
        // Bytes are appended after the build's checksum was taken, so the download no longer
        // matches the list.
        served.buildRoute = FakeRoute::bytes(served.build + "rm -rf \"$HOME\"\n");
        break;
    case Damage::BadSignature:
        // A genuine signature, but over different bytes than the list that is served.
        served.signature = m_key.sign(served.sums + "x");
        break;
    case Damage::MissingSignature:
        served.signatureRoute = FakeRoute::status(404);
        break;
    case Damage::NoSignatureInFile:
        served.signature = "-----BEGIN PGP SIGNATURE-----\nnot one\n-----END PGP SIGNATURE-----\n";
        break;
    case Damage::SignedByAnotherKey:
        served.signature = m_otherKey.sign(served.sums);
        break;
    case Damage::ChecksumsNotFound:
        served.sumsRoute = FakeRoute::status(404);
        break;
    case Damage::ChecksumsListNothing:
        // The asset is named, but with a value that is not the build's hash. The list is re-signed
        // where there is a signature, so the refusal comes from the list's content alone.
        served.sums = "0123abcd  " + described.asset.toUtf8() + "\n";
        if (!served.signature.isEmpty())
            served.signature = m_key.sign(served.sums);
        break;
    case Damage::BuildNotFound:
        served.buildRoute = FakeRoute::status(404);
        break;
    case Damage::TruncatedBuild:
        // The server drops the connection halfway through the build.
        served.buildRoute = FakeRoute::bytes(served.build).droppingAfter(served.build.size() / 2);
        break;
    case Damage::RedirectToHttp:
        served.buildRoute = FakeRoute::redirect(302, "http://objects.example/" + described.asset.toUtf8());
        break;
    case Damage::SilentServer:
        // Half the build arrives and then nothing more, until the 2 s stall limit cuts it off.
        served.buildRoute = FakeRoute::bytes(served.build).stallingAfter(served.build.size() / 2);
        break;
    case Damage::DrippingServer:
        // Never silent for the stall limit, yet far below the lowest rate.
        served.buildRoute = FakeRoute::bytes(served.build).paced(1, 300);
        break;
    case Damage::SlowPastTheDeadline:
        // Well above the lowest rate, yet the whole file takes longer than the deadline.
        served.buildRoute = FakeRoute::bytes(served.build).paced(1024, 100);
        break;
    case Damage::DoesNotRun:
    case Damage::BelowTheVersionFloor:
    case Damage::GoneBeforePlacing:
    case Damage::EntryOutsideTree:
    case Damage::SymlinkOut:
    case Damage::SymlinkUpAndOut:
    case Damage::TooManyEntries:
        break;
    }
    served.serve(*m_service);

    // The damage's own limits are used, so the pacing rows meet the rate floor or the deadline
    // they were built for.
    const ToolUpdateResult result = update(tool, limitsFor(damage));
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(result.problem, problem);
    QVERIFY(!result.detail.isEmpty());
    QVERIFY2(result.detail.contains(detailSays), qPrintable(result.detail));
    // Whatever the failure, the work folder is removed.
    QVERIFY(!QFileInfo::exists(partFolder(tool)));
    if (previousCopy) {
        QCOMPARE(installedBytes(tool), previous);
        QStringList expected { QStringLiteral("tools.json"), described.installedName };
        expected.sort();
        QCOMPARE(toolsFolderEntries(), expected);
    } else {
        QVERIFY(!QFileInfo::exists(installed(tool)));
        QCOMPARE(toolsFolderEntries(), QStringList { QStringLiteral("tools.json") });
    }
    // The record's hash must not change, whether it was set by the previous copy or absent on a
    // first install.
    QCOMPARE(ToolsRecord::load(m_env->toolsFolder()).tools.value(described.name).sha256,
        before.tools.value(described.name).sha256);
    for (const FakeRequest& request : m_service->requests())
        QVERIFY2(request.url.host() != u"objects.example", "followed a redirect to plain http");
    // Looks for the file that the entry outside its folder would have written beside the tools
    // folder.
    QVERIFY(!QFileInfo::exists(QDir(m_env->toolsFolder()).filePath(QStringLiteral("../escaped"))));
}

void TestToolInstaller::refusesPlainHttpOutsideLoopback()
{
    QFETCH(Tool, tool);
    // Plain http to a host that is not loopback; the expected detail names https, and cleanup
    // restores the variable.
    qputenv("QUAVERLY_RELEASES_URL", "http://releases.example");
    const ToolUpdateResult result = update(tool);
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(result.problem, ToolUpdateResult::Problem::Unreachable);
    QVERIFY(result.detail.contains(u"https"));
    // The fake service sees nothing at all, so no request was ever sent.
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(!QFileInfo::exists(installed(tool)));
}

void TestToolInstaller::stopLeavesNothingBehind()
{
    QFETCH(Tool, tool);
    // 1 MiB of padding served in paced chunks keeps the download running long enough for stop() to
    // land mid-transfer.
    FakeRelease served = release(tool, programOf(tool, tool != Tool::Deno ? "2026.10.26" : "2.5.4") + padding(1 << 20));
    served.buildRoute = FakeRoute::bytes(served.build).paced(16384, 50);
    served.serve(*m_service);
    ToolInstaller installer(*m_network, m_env->toolsFolder(), offered(tool));
    QSignalSpy finished(&installer, &ToolInstaller::finished);
    QSignalSpy progress(&installer, &ToolInstaller::progressChanged);
    installer.start();
    // Stop is only called once the work folder exists and progress has been reported, so there is
    // something to clean up.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(partFolder(tool)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), eventWaitMs);
    installer.stop();
    QVERIFY(finished.wait(5000));
    // Time for a second finished signal to arrive, if there were one.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<ToolUpdateResult>().outcome, ToolUpdateResult::Outcome::Stopped);
    QVERIFY(!QFileInfo::exists(installed(tool)));
    QVERIFY(!QFileInfo::exists(partFolder(tool)));
}

void TestToolInstaller::placementKilledBetweenRenamesIsUndoneAtStart()
{
    QFETCH(Tool, tool);
    const QByteArray previous = programOf(tool, tool != Tool::Deno ? "2026.01.01" : "2.4.0");
    release(tool, previous).serve(*m_service);
    QCOMPARE(update(tool).outcome, ToolUpdateResult::Outcome::Installed);
    // What a kill between "move the copy aside" and "move the new one in" leaves (the program, or
    // the folder of an unpacked build).
    const QString inPlace = described(tool).installedPath(m_env->toolsFolder());
    // Moves the working copy to its .previous name and leaves a new copy in the work folder, as if
    // the process had died between the two renames.
    QVERIFY(QDir().rename(inPlace, inPlace + QStringLiteral(".previous")));
    QVERIFY(QDir().mkpath(partFolder(tool)));
    QFile unfinished(QDir(partFolder(tool)).filePath(described(tool).installedName));
    QVERIFY(unfinished.open(QIODevice::WriteOnly));
    unfinished.write(programOf(tool, tool != Tool::Deno ? "2026.10.26" : "2.5.4"));
    unfinished.close();

    // No call is made after construction: the checks that follow expect the previous copy to be
    // back in place once the constructor returns.
    ToolsMaintenance atStart(*m_network, m_env->services().paths, m_env->userSettings());
    QCOMPARE(installedBytes(tool), previous);
    QVERIFY(!QFileInfo::exists(inPlace + QStringLiteral(".previous")));
    QCOMPARE(foundByTheProgram(tool), installed(tool));
}

void TestToolInstaller::exchangeSwapsTwoFilesInOneStep()
{
    const QString first = m_env->toolsFolder() + QStringLiteral("first");
    const QString second = m_env->toolsFolder() + QStringLiteral("second");
    QVERIFY(QDir().mkpath(m_env->toolsFolder()));
    for (const auto& [path, bytes] : { std::pair { first, QByteArray("one") }, std::pair { second, QByteArray("two") } }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Some file systems cannot swap two names in one step; the test is skipped there instead of
    // failing.
    if (!exchangeFiles(first, second))
        QSKIP("this file system cannot exchange two names in one step; placement falls back to renames");
    for (const auto& [path, bytes] : { std::pair { first, QByteArray("two") }, std::pair { second, QByteArray("one") } }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
    // With one of the two names missing, the exchange reports failure.
    QVERIFY(!exchangeFiles(first, m_env->toolsFolder() + QStringLiteral("missing")));
}

void TestToolInstaller::twoUpdatesAtOnceInstallOnce()
{
    QFETCH(Tool, tool);
    // 256 KiB of padding, served slowly below.
    FakeRelease served = release(tool, programOf(tool, tool == Tool::Deno ? "2.5.4" : "2026.10.26") + padding(256 * 1024));
    // Slow enough for the two downloads to overlap, were there two.
    served.buildRoute = FakeRoute::bytes(served.build).paced(16384, 20);
    served.serve(*m_service);
    ToolInstaller first(*m_network, m_env->toolsFolder(), offered(tool));
    ToolInstaller second(*m_network, m_env->toolsFolder(), offered(tool));
    QSignalSpy firstFinished(&first, &ToolInstaller::finished);
    QSignalSpy secondFinished(&second, &ToolInstaller::finished);
    first.start();
    // Both start on the same thread, one right after the other, and the first to start is expected
    // to be the one that installs.
    second.start();
    QTRY_VERIFY_WITH_TIMEOUT(firstFinished.count() == 1 && secondFinished.count() == 1, 30000);

    const ToolUpdateResult installing = firstFinished.at(0).at(0).value<ToolUpdateResult>();
    const ToolUpdateResult turnedAway = secondFinished.at(0).at(0).value<ToolUpdateResult>();
    for (const ToolUpdateResult& result : { installing, turnedAway }) {
        // Neither result's message or detail may talk about checksums: being turned away is not a
        // damaged release.
        const QString message = toolUpdateMessage(result, m_env->texts()) + result.detail;
        QVERIFY2(!message.contains(u"checksum", Qt::CaseInsensitive), qPrintable(message));
    }
    QCOMPARE(installing.outcome, ToolUpdateResult::Outcome::Installed);
    QCOMPARE(turnedAway.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(turnedAway.problem, ToolUpdateResult::Problem::AnotherUpdate);
    QVERIFY2(toolUpdateMessage(turnedAway, m_env->texts()).contains(u"another Quaverly window is updating the tools"),
        qPrintable(toolUpdateMessage(turnedAway, m_env->texts())));
    // The folder holds exactly one installed copy plus the record, with no leftovers from the
    // turned-away update.
    QCOMPARE(installedBytes(tool), served.program);
    QStringList expected { QStringLiteral("tools.json"), served.tool.installedName };
    expected.sort();
    QCOMPARE(toolsFolderEntries(), expected);
}

void TestToolInstaller::lockLeftInTheToolsFolder_data()
{
    QTest::addColumn<bool>("holderAlive");
    QTest::newRow("by a running program") << true;
    QTest::newRow("by a program that died") << false;
}

void TestToolInstaller::lockLeftInTheToolsFolder()
{
    QFETCH(bool, holderAlive);
    const FakeRelease served = release(Tool::YtDlp, programOf(Tool::YtDlp, "2026.10.26"));
    served.serve(*m_service);
    const QString lockPath = ToolsFolderLock::path(m_env->toolsFolder());
    ToolsRecord checkedYesterday;
    // A check one day old makes the record stale, so the alive case can prove the update left
    // lastCheck untouched.
    checkedYesterday.lastCheck = QDateTime::currentDateTimeUtc().addDays(-1);
    QVERIFY(checkedYesterday.save(m_env->toolsFolder()));
    QVERIFY(QDir().mkpath(partFolder(Tool::YtDlp)));
    // An empty file in the work folder stands in for another program's unfinished download.
    const QString othersWork = QDir(partFolder(Tool::YtDlp)).filePath(served.tool.installedName);
    QVERIFY(QFile(othersWork).open(QIODevice::WriteOnly));
    std::unique_ptr<OwnerLock> holder = std::make_unique<OwnerLock>(lockPath);
    QVERIFY(holder->isHeld());
    if (!holderAlive) {
        // Its file stays, its lock goes: what a killed program leaves.
        QVERIFY(QFile::copy(lockPath, lockPath + QStringLiteral(".kept")));
        holder.reset();
        QVERIFY(QFile::rename(lockPath + QStringLiteral(".kept"), lockPath));
    }

    const ToolUpdateResult result = update(Tool::YtDlp);
    if (holderAlive) {
        QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
        QCOMPARE(result.problem, ToolUpdateResult::Problem::AnotherUpdate);
        // Nothing of the other program's is touched, and no check is noted: the next start asks again.
        QVERIFY(QFileInfo::exists(othersWork));
        QVERIFY(QFileInfo::exists(lockPath));
        // lastCheck is still about a day old, earlier than an hour ago, so nothing was noted.
        QVERIFY(ToolsRecord::load(m_env->toolsFolder()).lastCheck < QDateTime::currentDateTimeUtc().addSecs(-3600));
        QVERIFY(!QFileInfo::exists(installed(Tool::YtDlp)));
        // Turned away before any network request.
        QVERIFY(m_service->requests().isEmpty());
    } else {
        QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Installed);
        QCOMPARE(installedBytes(Tool::YtDlp), served.program);
        // A lock left behind by a dead program is taken over, and its file and the stale work
        // folder are both removed.
        QVERIFY(!QFileInfo::exists(lockPath));
        QVERIFY(!QFileInfo::exists(partFolder(Tool::YtDlp)));
    }
}

void TestToolInstaller::largeUnpackLeavesTheCallingThreadFree()
{
    // 128 MiB of zeros: a small zip that takes a while to unpack, and no program at all.
    const QByteArray program(128 * 1024 * 1024, '\0');
    const FakeRelease served = release(Tool::Deno, program);
    served.serve(*m_service);
    const QString unpacked = QDir(partFolder(Tool::Deno)).filePath(served.tool.installedName);
    // For Deno the described release and the offered one are the same.
    ToolInstaller installer(*m_network, m_env->toolsFolder(), described(Tool::Deno));
    QSignalSpy finished(&installer, &ToolInstaller::finished);
    // A timer on this thread that finds the program half-written can only have fired during the unpack.
    int ticksDuringUnpack = 0;
    QTimer watch;
    // Fires as often as the event loop allows. Each tick that sees the unpacked file partly
    // written proves that this thread was free while the unpack ran.
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, &installer, [&] {
        const qint64 size = QFileInfo(unpacked).size();
        // A size of zero or the full size means the tick fell before or after the write, so it is
        // not counted.
        if (size > 0 && size < program.size())
            ++ticksDuringUnpack;
    });
    watch.start();
    installer.start();
    // Up to a minute, because writing 128 MiB can take a while.
    QVERIFY(finished.wait(60000));
    watch.stop();

    const ToolUpdateResult result = finished.at(0).at(0).value<ToolUpdateResult>();
    QCOMPARE(result.outcome, ToolUpdateResult::Outcome::Failed);
    QCOMPARE(result.problem, ToolUpdateResult::Problem::DoesNotRun);
    // At least one tick during the unpack shows the work did not block the thread that started it.
    QVERIFY(ticksDuringUnpack > 0);
    QVERIFY(!QFileInfo::exists(partFolder(Tool::Deno)));
    QVERIFY(!QFileInfo::exists(installed(Tool::Deno)));
}

QTEST_GUILESS_MAIN(TestToolInstaller)
#include "tst_toolinstaller.moc"
