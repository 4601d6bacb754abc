/*
 * Downloads, verifies, smoke-tests and installs yt-dlp's standalone build as a small state machine
 * driven by m_step. start fetches SHA2-256SUMS, and fetched then asks for its signature. checkSums
 * verifies the signature and either reports up to date or downloads the build into the part
 * folder. checkBuild compares the build's SHA-256 and runs it with --version, and smokeTested
 * hands a reported version to install. Every ending goes through finish, which returns m_step to
 * Idle and queues finished; fail also clears the part folder and records the check time.
 */
#include "core/tools/resolverupdate.h"

#include "core/platform/apppaths.h"
#include "core/platform/childprocess.h"
#include "core/tools/releasedownload.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/toolplacement.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolversion.h"
#include "core/tools/versionprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// Download caps, with this one and the next two: 1 MiB for the checksum list, 64 KiB for its
// signature, 300 MiB for the build.
constexpr qint64 kMaxSumsBytes = 1024 * 1024;
constexpr qint64 kMaxSignatureBytes = 64 * 1024;
// Today's standalone builds are about 35 MB; the limit leaves room for growth.
constexpr qint64 kMaxBuildBytes = qint64 { 300 } * 1024 * 1024;
// A one-file build unpacks itself before it answers, which takes a while on a slow disk.
constexpr int kSmokeTestTimeLimitMs = 120000;

const QString kToolName = QStringLiteral("yt-dlp");

} // namespace

// The folder is kept with a trailing separator so partFolder can simply append ".part":
// "/x/tools/" gives "/x/tools/.part".
ResolverUpdate::ResolverUpdate(QNetworkAccessManager& network, QString toolsFolder, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_toolsFolder(withTrailingSeparator(std::move(toolsFolder)))
{
    // Registering the type lets finished carry a ToolUpdateResult through queued connections.
    qRegisterMetaType<ToolUpdateResult>();
}

// The download and the test process are dropped first, so nothing of this update is still running
// when the part folder goes. An idle object leaves the folder alone.
ResolverUpdate::~ResolverUpdate()
{
    m_download.reset();
    m_smokeTest.reset();
    if (m_step != Step::Idle)
        QDir(partFolder()).removeRecursively();
}

QString ResolverUpdate::installedPath(const QString& toolsFolder)
{
    return QDir(toolsFolder).filePath(installedResolverName());
}

void ResolverUpdate::setStallTimeout(int milliseconds)
{
    m_stallTimeout = milliseconds;
}

QString ResolverUpdate::partFolder() const
{
    return m_toolsFolder + QStringLiteral(".part");
}

QUrl ResolverUpdate::releaseAddress(const QString& fileName) const
{
    QUrl address = m_base;
    // The file path is appended to the base's own path, so a base with a path keeps it. A base
    // path "/mirror" and "SHA2-256SUMS" give
    // "/mirror/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS".
    address.setPath(m_base.path() + QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/") + fileName);
    return address;
}

void ResolverUpdate::start()
{
    if (m_step != Step::Idle)
        return;
    // The base is read again at each start, and whatever an earlier run left in the list and
    // checksum is cleared.
    m_base = releasesBase();
    m_sums.clear();
    m_wantedSha256.clear();
    m_download = std::make_unique<ReleaseDownload>(m_network, m_base);
    m_download->setStallTimeout(m_stallTimeout);
    connect(m_download.get(), &ReleaseDownload::finished, this, &ResolverUpdate::fetched);
    connect(m_download.get(), &ReleaseDownload::progressChanged, this, &ResolverUpdate::progressChanged);
    m_step = Step::Sums;
    // One ReleaseDownload fetches all three files in turn. The list and the signature are given no
    // destination, and their bytes are read back through body().
    m_download->start(releaseAddress(QStringLiteral("SHA2-256SUMS")), {}, kMaxSumsBytes);
}

void ResolverUpdate::stop()
{
    if (m_step == Step::Idle)
        return;
    m_download.reset();
    m_smokeTest.reset();
    QDir(partFolder()).removeRecursively();
    ToolUpdateResult stopped;
    stopped.outcome = ToolUpdateResult::Outcome::Stopped;
    finish(stopped);
}

void ResolverUpdate::fetched(bool ok, const QString& failure)
{
    // A failed fetch at any step ends the update as Unreachable.
    if (!ok) {
        fail(ToolUpdateResult::Problem::Unreachable, failure);
        return;
    }
    switch (m_step) {
    case Step::Sums:
        // The list is held until its signature arrives, because only then can it be verified.
        m_sums = m_download->body();
        m_step = Step::Signature;
        m_download->start(releaseAddress(QStringLiteral("SHA2-256SUMS.sig")), {}, kMaxSignatureBytes);
        return;
    case Step::Signature:
        checkSums();
        return;
    case Step::Build:
        checkBuild();
        return;
    // A finish from the download at these steps has nothing left to do.
    case Step::Idle:
    case Step::SmokeTest:
        return;
    }
}

void ResolverUpdate::checkSums()
{
    // The signature is checked over the raw list before any line of it is read for a checksum.
    switch (verifyReleaseSignature(m_sums, m_download->body())) {
    case SignatureCheck::Valid:
        break;
    case SignatureCheck::Unreadable:
        fail(ToolUpdateResult::Problem::NotSigned, QStringLiteral("SHA2-256SUMS.sig holds no OpenPGP signature"));
        return;
    case SignatureCheck::UnknownKey:
        fail(ToolUpdateResult::Problem::UnknownKey,
            QStringLiteral("SHA2-256SUMS is signed by a key other than yt-dlp's release key"));
        return;
    case SignatureCheck::Invalid:
        fail(ToolUpdateResult::Problem::BadSignature, QStringLiteral("SHA2-256SUMS does not match its signature"));
        return;
    }
    const QString asset = resolverReleaseAssetName();
    m_wantedSha256 = checksumFor(m_sums, asset);
    if (m_wantedSha256.isEmpty()) {
        fail(ToolUpdateResult::Problem::NotListed, QStringLiteral("SHA2-256SUMS lists no %1").arg(asset));
        return;
    }
    ToolsRecord record = ToolsRecord::load(m_toolsFolder);
    const InstalledTool installed = record.tools.value(kToolName);
    // Counts as up to date only when the record holds the wanted checksum and the installed file
    // still hashes to it. A copy changed on disk is therefore downloaded again. The check time is
    // saved even then.
    if (installed.sha256 == m_wantedSha256 && fileSha256(installedPath(m_toolsFolder)) == m_wantedSha256) {
        record.lastCheck = QDateTime::currentDateTimeUtc();
        record.save(m_toolsFolder);
        ToolUpdateResult upToDate;
        upToDate.outcome = ToolUpdateResult::Outcome::UpToDate;
        upToDate.version = installed.version;
        finish(upToDate);
        return;
    }
    QDir(partFolder()).removeRecursively(); // what a crash may have left
    if (!QDir().mkpath(partFolder())) {
        fail(ToolUpdateResult::Problem::CannotInstall, QStringLiteral("cannot make %1").arg(partFolder()));
        return;
    }
    m_step = Step::Build;
    // The build is written under its installed name inside the part folder, so the file tested is
    // the one later placed.
    m_download->start(releaseAddress(asset), QDir(partFolder()).filePath(installedResolverName()), kMaxBuildBytes);
}

void ResolverUpdate::checkBuild()
{
    const QString downloaded = QDir(partFolder()).filePath(installedResolverName());
    const QString actual = fileSha256(downloaded);
    // An unreadable download hashes to an empty string, which never equals the listed checksum, so
    // it fails here too.
    if (actual != m_wantedSha256) {
        fail(ToolUpdateResult::Problem::ChecksumMismatch,
            QStringLiteral("%1 has SHA-256 %2, its signed checksum is %3")
                .arg(resolverReleaseAssetName(), actual, m_wantedSha256));
        return;
    }
    // Execute bits are set so the smoke test can run the file. If this does not take, the start
    // fails and is reported as not running.
    QFile::setPermissions(downloaded,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    m_step = Step::SmokeTest;
    m_smokeTest = std::make_unique<ChildProcess>();
    // The timer is parented to the process and goes with it. When the time limit passes, the whole
    // process group is killed.
    auto* timeLimit = new QTimer(m_smokeTest.get());
    timeLimit->setSingleShot(true);
    connect(timeLimit, &QTimer::timeout, m_smokeTest.get(), [this] { m_smokeTest->killGroup(); });
    connect(m_smokeTest.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished after a failed start, so the failure is reported here as
        // empty output. The report is queued so the process is not torn down inside its own
        // signal.
        if (error == QProcess::FailedToStart)
            QTimer::singleShot(0, this, [this] { smokeTested({}); });
    });
    connect(m_smokeTest.get(), &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // Only a normal exit with code 0 passes the output on; any other ending counts as no
        // version.
        const bool ran = status == QProcess::NormalExit && exitCode == 0;
        smokeTested(ran ? QString::fromLocal8Bit(m_smokeTest->readAllStandardOutput()).trimmed() : QString());
    });
    timeLimit->start(kSmokeTestTimeLimitMs);
    m_smokeTest->start(downloaded, { QStringLiteral("--version") });
}

void ResolverUpdate::smokeTested(const QString& output)
{
    // Ignores a second report, and any report that arrives after stop or fail.
    if (m_step != Step::SmokeTest)
        return;
    if (m_smokeTest) {
        m_smokeTest->disconnect(this);
        // The process may be the sender of the signal being handled, so it is disconnected and
        // deleted later rather than destroyed here.
        m_smokeTest.release()->deleteLater();
    }
    // The output has to hold a yt-dlp release date. Only its first line, trimmed, becomes the
    // recorded version.
    if (!resolverReleaseDate(output).isValid()) {
        fail(ToolUpdateResult::Problem::DoesNotRun, QStringLiteral("the new yt-dlp did not report its version"));
        return;
    }
    install(output.section(u'\n', 0, 0).trimmed());
}

void ResolverUpdate::install(const QString& version)
{
    const QString target = installedPath(m_toolsFolder);
    const QString downloaded = QDir(partFolder()).filePath(installedResolverName());
    QString error;
    // placeTool gets the record entry for the new copy, holding its version, checksum and source
    // address, together with the move into place.
    if (!placeTool(m_toolsFolder, downloaded, target, kToolName,
            { version, m_wantedSha256, releaseAddress(resolverReleaseAssetName()).toString() }, error)) {
        fail(ToolUpdateResult::Problem::CannotInstall, error);
        return;
    }
    QDir(partFolder()).removeRecursively();
    // Remembering the version spares the tool lookup a probe of the file just tested.
    rememberToolVersion(target, version);
    ToolUpdateResult installed;
    installed.outcome = ToolUpdateResult::Outcome::Installed;
    installed.version = version;
    finish(installed);
}

void ResolverUpdate::fail(ToolUpdateResult::Problem problem, const QString& detail)
{
    // The test process goes here; the part folder is removed whatever step failed.
    m_smokeTest.reset();
    QDir(partFolder()).removeRecursively();
    ToolUpdateResult failed;
    failed.outcome = ToolUpdateResult::Outcome::Failed;
    failed.problem = problem;
    failed.detail = detail;
    // A failed attempt counts as a check, so the automatic update does not retry at every start.
    ToolsRecord record = ToolsRecord::load(m_toolsFolder);
    record.lastCheck = QDateTime::currentDateTimeUtc();
    record.save(m_toolsFolder);
    finish(failed);
}

void ResolverUpdate::finish(ToolUpdateResult result)
{
    // Makes a second ending of the same run a no-op, so finished is emitted once per start.
    if (m_step == Step::Idle)
        return;
    m_step = Step::Idle;
    // Queued, so finished always arrives after start(), stop() or the current handler has
    // returned.
    QMetaObject::invokeMethod(
        this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
