/*
 * Installs Deno as a three-step state machine: the ".sha256sum" is fetched into memory, the zip is
 * downloaded into the part folder, then the program is extracted, smoke-tested and placed. m_step
 * records the step, and fetched() uses it to decide what the shared ReleaseDownload's end means.
 * Every way out (success, fail(), stop()) goes through finish(), which returns to Idle and queues
 * finished(), so one start gives one report. The part folder is removed on every failure, after a
 * successful placement, and by the destructor when an update was under way.
 */
#include "core/tools/denoupdate.h"

#include "core/platform/apppaths.h"
#include "core/tools/releasedownload.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/toolplacement.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolversion.h"
#include "core/tools/versionprobe.h"
#include "core/tools/zipentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// singleChecksum() reads no more than 4096 bytes, so a larger checksum file would bring nothing
// more.
constexpr qint64 kMaxChecksumBytes = 4096;
// Deno's zips are about 40 MB and unpack to about 100 MB.
constexpr qint64 kMaxArchiveBytes = qint64 { 300 } * 1024 * 1024;
// The archive cap limits the download; this one limits the single program entry written out of it.
constexpr qint64 kMaxProgramBytes = qint64 { 600 } * 1024 * 1024;

const QString kToolName = QStringLiteral("deno");

// Both the name of the entry inside the zip and the file name on disk.
QString programName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("deno.exe");
#else
    return QStringLiteral("deno");
#endif
}

} // namespace

// The trailing separator makes partFolder()'s plain concatenation land inside the tools folder
// rather than beside it.
DenoUpdate::DenoUpdate(QNetworkAccessManager& network, QString toolsFolder, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_toolsFolder(withTrailingSeparator(std::move(toolsFolder)))
{
    // Registered so that finished() can cross queued connections.
    qRegisterMetaType<ToolUpdateResult>();
}

// The download and the smoke-test context are dropped before the folder goes, so nothing is left
// writing into it; an idle object has already cleaned up.
DenoUpdate::~DenoUpdate()
{
    m_download.reset();
    m_smokeContext.reset();
    if (m_step != Step::Idle)
        QDir(partFolder()).removeRecursively();
}

// Any platform that is neither Windows nor 64-bit ARM gets the x86_64 Linux zip.
QString DenoUpdate::releaseAssetName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("deno-x86_64-pc-windows-msvc.zip");
#elif defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("deno-aarch64-unknown-linux-gnu.zip");
#else
    return QStringLiteral("deno-x86_64-unknown-linux-gnu.zip");
#endif
}

QString DenoUpdate::installedPath(const QString& toolsFolder)
{
    return QDir(toolsFolder).filePath(programName());
}

// Keeps the scheme and host of m_base and appends to its path: a base path "/mirror" gives
// "/mirror/denoland/deno/releases/latest/download/<fileName>".
QUrl DenoUpdate::releaseAddress(const QString& fileName) const
{
    QUrl address = m_base;
    address.setPath(m_base.path() + QStringLiteral("/denoland/deno/releases/latest/download/") + fileName);
    return address;
}

void DenoUpdate::start()
{
    if (m_step != Step::Idle)
        return;
    // Read once per run, so the checksum, the zip and the recorded source address all use the same
    // base.
    m_base = releasesBase();
    m_download = std::make_unique<ReleaseDownload>(m_network, m_base);
    m_download->setStallTimeout(m_stallTimeout);
    connect(m_download.get(), &ReleaseDownload::finished, this, &DenoUpdate::fetched);
    connect(m_download.get(), &ReleaseDownload::progressChanged, this, &DenoUpdate::progressChanged);
    m_step = Step::Checksum;
    m_download->start(releaseAddress(releaseAssetName() + QStringLiteral(".sha256sum")), {}, kMaxChecksumBytes);
}

// Dropping the download also drops its queued finished(), whose context object is gone, so
// fetched() cannot follow a stop. The Stopped report itself still comes queued through finish().
void DenoUpdate::stop()
{
    if (m_step == Step::Idle)
        return;
    m_download.reset();
    m_smokeContext.reset();
    QDir(partFolder()).removeRecursively();
    ToolUpdateResult stopped;
    stopped.outcome = ToolUpdateResult::Outcome::Stopped;
    finish(stopped);
}

// Every transfer failure is reported as Unreachable, including an oversized body or a write error.
void DenoUpdate::fetched(bool ok, const QString& failure)
{
    if (!ok) {
        fail(ToolUpdateResult::Problem::Unreachable, failure);
        return;
    }
    if (m_step == Step::Checksum)
        checkChecksum();
    else if (m_step == Step::Archive)
        unpack();
}

// The update is skipped only when the recorded SHA-256 equals the published one and the program
// file still exists; a missing file is reinstalled. Leftovers of an earlier run are cleared before
// the zip is written.
void DenoUpdate::checkChecksum()
{
    m_wantedSha256 = singleChecksum(m_download->body());
    if (m_wantedSha256.isEmpty()) {
        fail(ToolUpdateResult::Problem::NotListed,
            QStringLiteral("%1.sha256sum holds no SHA-256").arg(releaseAssetName()));
        return;
    }
    const InstalledTool installed = ToolsRecord::load(m_toolsFolder).tools.value(kToolName);
    if (installed.sha256 == m_wantedSha256 && QFileInfo::exists(installedPath(m_toolsFolder))) {
        ToolUpdateResult upToDate;
        upToDate.outcome = ToolUpdateResult::Outcome::UpToDate;
        upToDate.version = installed.version;
        finish(upToDate);
        return;
    }
    QDir(partFolder()).removeRecursively();
    if (!QDir().mkpath(partFolder())) {
        fail(ToolUpdateResult::Problem::CannotInstall, QStringLiteral("cannot make %1").arg(partFolder()));
        return;
    }
    m_step = Step::Archive;
    // m_download can be reused here because it stopped running before it emitted finished().
    m_download->start(
        releaseAddress(releaseAssetName()), QDir(partFolder()).filePath(releaseAssetName()), kMaxArchiveBytes);
}

// The whole zip is hashed before anything is extracted. An unreadable file gives an empty hash,
// which never equals the non-empty wanted one and so counts as a mismatch.
void DenoUpdate::unpack()
{
    const QString archive = QDir(partFolder()).filePath(releaseAssetName());
    const QString actual = fileSha256(archive);
    if (actual != m_wantedSha256) {
        fail(ToolUpdateResult::Problem::ChecksumMismatch,
            QStringLiteral("%1 has SHA-256 %2, its checksum file says %3")
                .arg(releaseAssetName(), actual, m_wantedSha256));
        return;
    }
    const QString program = QDir(partFolder()).filePath(programName());
    QString error;
    if (!extractZipEntry(archive, programName(), program, kMaxProgramBytes, error)) {
        fail(ToolUpdateResult::Problem::DoesNotRun, error);
        return;
    }
    // Only the program stays in the part folder.
    QFile::remove(archive);
    // rwxr-xr-x, so that the probe and later users can run it.
    QFile::setPermissions(program,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    m_step = Step::SmokeTest;
    // The context object receives the probe's callback; stop() and the destructor reset it.
    m_smokeContext = std::make_unique<QObject>();
    probeToolVersion(program, m_smokeContext.get(), [this](const QString& output) { smokeTested(output); });
}

void DenoUpdate::smokeTested(const QString& output)
{
    // Output that arrives after stop() or fail() has set the step to Idle is dropped.
    if (m_step != Step::SmokeTest)
        return;
    if (!jsRuntimeQualifies(JsRuntimeKind::Deno, output)) {
        fail(ToolUpdateResult::Problem::DoesNotRun,
            QStringLiteral("the new deno reports \"%1\", not 2.3 or newer").arg(output.section(u'\n', 0, 0)));
        return;
    }
    const QString version = dottedVersion(output).toString();
    QString error;
    // The recorded SHA-256 is what checkChecksum() compares on the next run.
    if (!placeTool(m_toolsFolder, QDir(partFolder()).filePath(programName()), installedPath(m_toolsFolder), kToolName,
            { version, m_wantedSha256, releaseAddress(releaseAssetName()).toString() }, error)) {
        fail(ToolUpdateResult::Problem::CannotInstall, error);
        return;
    }
    QDir(partFolder()).removeRecursively();
    ToolUpdateResult installed;
    installed.outcome = ToolUpdateResult::Outcome::Installed;
    installed.version = version;
    finish(installed);
}

void DenoUpdate::fail(ToolUpdateResult::Problem problem, const QString& detail)
{
    QDir(partFolder()).removeRecursively();
    ToolUpdateResult failed;
    failed.outcome = ToolUpdateResult::Outcome::Failed;
    failed.problem = problem;
    failed.detail = detail;
    finish(failed);
}

// The Idle check turns a second end, such as stop() after fail(), into a no-op. The signal is
// queued so that it arrives after start() or stop() have returned.
void DenoUpdate::finish(ToolUpdateResult result)
{
    if (m_step == Step::Idle)
        return;
    m_step = Step::Idle;
    QMetaObject::invokeMethod(
        this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
