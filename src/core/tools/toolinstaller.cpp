/*
 * Installs or updates one tool described by a ToolRelease. It takes the tools-folder lock and
 * fetches the release's checksum files one by one, then works out the expected SHA-256. It either
 * reports up to date or downloads the asset into the release's part folder. An AssetCheck then
 * checks the download and leaves the program under its installed name. A version probe smoke-tests
 * the program, and placeTool moves it into place. m_step orders the steps; every ending goes
 * through finish, which releases the lock and queues finished.
 */
#include "core/tools/toolinstaller.h"

#include "core/platform/apppaths.h"
#include "core/tools/assetcheck.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/toolplacement.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolsfolderlock.h"
#include "core/tools/versionprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ToolInstaller::ToolInstaller(
    QNetworkAccessManager& network, QString toolsFolder, ToolRelease release, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_toolsFolder(withTrailingSeparator(std::move(toolsFolder)))
    , m_release(std::move(release))
{
    qRegisterMetaType<ToolUpdateResult>();
}

ToolInstaller::~ToolInstaller()
{
    if (m_step != Step::Idle)
        dropWork();
}

void ToolInstaller::dropWork()
{
    // The download and the probe's context go first, so neither is still at work when the folder
    // is handled below.
    m_download.reset();
    m_smokeTestContext.reset();
    // A worker still checking the asset removes the folder itself once it is done with it.
    if (m_assetCheck)
        m_assetCheck.reset();
    else
        QDir(partFolder()).removeRecursively();
}

QString ToolInstaller::partFolder() const
{
    // The part folder is the tools folder plus the name the release gives it.
    return m_toolsFolder + m_release.partFolderName;
}

QString ToolInstaller::partPath(const QString& fileName) const
{
    return QDir(partFolder()).filePath(fileName);
}

void ToolInstaller::start()
{
    if (m_step != Step::Idle)
        return;
    // The step leaves Idle before the lock is tried, so the lock failures below pass finish's Idle
    // check and are reported.
    m_step = Step::ChecksumFiles;
    // The folder is made first so the lock can be taken in a tools folder that does not exist yet.
    QDir().mkpath(m_toolsFolder);
    ToolsFolderLock folder = ToolsFolderLock::take(m_toolsFolder);
    // Lock failures finish without fail: there is no part folder to clear and no check time is
    // recorded.
    if (folder.outcome == ToolsFolderLock::Outcome::HeldByAnother) {
        finishFailed(ToolUpdateResult::Problem::AnotherUpdate,
            QStringLiteral("another program holds %1").arg(ToolsFolderLock::path(m_toolsFolder)));
        return;
    }
    if (folder.outcome != ToolsFolderLock::Outcome::Taken) {
        finishFailed(ToolUpdateResult::Problem::CannotInstall, QStringLiteral("cannot write in %1").arg(m_toolsFolder));
        return;
    }
    // The lock is held until finish and is also handed to the AssetCheck.
    m_folderLock = std::move(folder.lock);
    m_base = releasesBase();
    m_checksumBodies.clear();
    m_wantedSha256.clear();
    m_download = std::make_unique<ReleaseDownload>(m_network, m_base);
    m_download->setLimits(m_limits);
    connect(m_download.get(), &ReleaseDownload::finished, this, &ToolInstaller::fetched);
    connect(m_download.get(), &ReleaseDownload::progressChanged, this, &ToolInstaller::progressChanged);
    fetchNextChecksumFile();
}

void ToolInstaller::stop()
{
    if (m_step == Step::Idle)
        return;
    dropWork();
    ToolUpdateResult stopped;
    stopped.outcome = ToolUpdateResult::Outcome::Stopped;
    finish(stopped);
}

void ToolInstaller::fetchNextChecksumFile()
{
    // The next file's index is the number of bodies already fetched. With two checksum files the
    // first call takes index 0, and the call after one body takes index 1.
    const ChecksumFile file = checksumFiles(m_release.checksumSource, m_release.asset).at(m_checksumBodies.size());
    m_download->start(m_release.address(m_base, file.name), {}, file.maxBytes);
}

void ToolInstaller::fetched(bool ok, const QString& failure)
{
    if (!ok) {
        fail(ToolUpdateResult::Problem::Unreachable, failure);
        return;
    }
    if (m_step == Step::Asset) {
        checkAsset();
        return;
    }
    // Only the checksum step collects bodies; a finish at any other step is ignored.
    if (m_step != Step::ChecksumFiles)
        return;
    m_checksumBodies.append(m_download->body());
    if (m_checksumBodies.size() < checksumFiles(m_release.checksumSource, m_release.asset).size())
        fetchNextChecksumFile();
    else
        checkChecksumFiles();
}

void ToolInstaller::checkChecksumFiles()
{
    // expectedChecksum judges all fetched bodies together. An empty checksum means it refused,
    // with problem and detail ready for fail.
    const ExpectedChecksum expected = expectedChecksum(m_release.checksumSource, m_release.asset, m_checksumBodies);
    if (expected.sha256.isEmpty()) {
        fail(expected.problem, expected.detail);
        return;
    }
    m_wantedSha256 = expected.sha256;
    // Otherwise the installed copy is current: the check time is recorded and the recorded version
    // is reported.
    if (!isUpToDate()) {
        downloadAsset();
        return;
    }
    noteCheck();
    ToolUpdateResult upToDate;
    upToDate.outcome = ToolUpdateResult::Outcome::UpToDate;
    upToDate.version = ToolsRecord::load(m_toolsFolder).tools.value(m_release.name).version;
    finish(upToDate);
}

bool ToolInstaller::isUpToDate() const
{
    const QString installed = m_release.installedPath(m_toolsFolder);
    // The record's checksum for this tool must match before the file on disk is looked at.
    if (ToolsRecord::load(m_toolsFolder).tools.value(m_release.name).sha256 != m_wantedSha256)
        return false;
    // The recorded checksum is the asset's: a program that is the asset itself is checked again,
    // one unpacked from an archive has to be there.
    return m_release.archiveEntry.isEmpty() ? fileSha256(installed) == m_wantedSha256 : QFileInfo::exists(installed);
}

void ToolInstaller::downloadAsset()
{
    // Anything a crashed run left in the part folder is cleared first.
    QDir(partFolder()).removeRecursively(); // what a crash may have left
    if (!QDir().mkpath(partFolder())) {
        fail(ToolUpdateResult::Problem::CannotInstall, QStringLiteral("cannot make %1").arg(partFolder()));
        return;
    }
    m_step = Step::Asset;
    // An asset that is the program is downloaded under the program's name; an archive under its own.
    const QString destination
        = partPath(m_release.archiveEntry.isEmpty() ? m_release.installedName : m_release.asset);
    m_download->start(m_release.address(m_base, m_release.asset), destination, m_release.maxAssetBytes);
}

void ToolInstaller::checkAsset()
{
    const QString program = partPath(m_release.installedName);
    const QString downloaded = m_release.archiveEntry.isEmpty() ? program : partPath(m_release.asset);
    m_step = Step::AssetCheck;
    // The check receives the wanted checksum, the part folder and the lock, and reports through
    // assetChecked.
    m_assetCheck = std::make_unique<AssetCheck>(m_release, partFolder(), downloaded, program, m_wantedSha256, m_folderLock);
    connect(m_assetCheck.get(), &AssetCheck::finished, this, &ToolInstaller::assetChecked);
}

void ToolInstaller::assetChecked(const AssetCheckResult& result)
{
    // The sender, done with: it goes once its signal has returned.
    m_assetCheck.release()->deleteLater();
    if (result.problem != ToolUpdateResult::Problem::None) {
        fail(result.problem, result.detail);
        return;
    }
    // The program tested is the one in the part folder under its installed name, whether it was
    // downloaded or unpacked.
    smokeTest(partPath(m_release.installedName));
}

void ToolInstaller::smokeTest(const QString& program)
{
    // Execute bits are set before the probe so the new program can run.
    QFile::setPermissions(program,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    m_step = Step::SmokeTest;
    // A fresh context object ties the probe to this run; dropWork resets it along with the rest.
    m_smokeTestContext = std::make_unique<QObject>();
    probeToolVersion(
        program, m_smokeTestContext.get(), [this](const QString& output) { smokeTested(output); },
        { QStringLiteral("--version") }, m_release.smokeTestTimeLimit);
}

void ToolInstaller::smokeTested(const QString& output)
{
    // Ignores a result that arrives after stop or fail has ended the run.
    if (m_step != Step::SmokeTest)
        return;
    QString refusal;
    // The release both reads and judges the version. An empty result means refusal, with its
    // reason written into refusal.
    const QString version = m_release.acceptedVersion(output, refusal);
    if (version.isEmpty()) {
        fail(ToolUpdateResult::Problem::DoesNotRun, refusal);
        return;
    }
    place(version, output);
}

void ToolInstaller::place(const QString& version, const QString& versionOutput)
{
    const QString target = m_release.installedPath(m_toolsFolder);
    QString error;
    if (!placeTool(m_toolsFolder, partPath(m_release.installedName), target, m_release.name,
            { version, m_wantedSha256, m_release.address(m_base, m_release.asset).toString() }, error)) {
        fail(ToolUpdateResult::Problem::CannotInstall, error);
        return;
    }
    QDir(partFolder()).removeRecursively();
    // The copy in place was just asked; the tool lookup need not ask it again.
    rememberToolVersion(target, versionOutput);
    ToolUpdateResult installed;
    installed.outcome = ToolUpdateResult::Outcome::Installed;
    installed.version = version;
    finish(installed);
}

void ToolInstaller::fail(ToolUpdateResult::Problem problem, const QString& detail)
{
    // The part folder is removed and the check time recorded, so a failed attempt counts as a
    // check.
    QDir(partFolder()).removeRecursively();
    noteCheck();
    finishFailed(problem, detail);
}

void ToolInstaller::finishFailed(ToolUpdateResult::Problem problem, const QString& detail)
{
    ToolUpdateResult failed;
    failed.outcome = ToolUpdateResult::Outcome::Failed;
    failed.problem = problem;
    failed.detail = detail;
    finish(failed);
}

void ToolInstaller::noteCheck() const
{
    ToolsRecord record = ToolsRecord::load(m_toolsFolder);
    record.lastCheck = QDateTime::currentDateTimeUtc();
    record.save(m_toolsFolder);
}

void ToolInstaller::finish(ToolUpdateResult result)
{
    if (m_step == Step::Idle)
        return;
    m_step = Step::Idle;
    // The lock is released before finished is queued, so a handler of finished can start another
    // update.
    m_folderLock.reset();
    QMetaObject::invokeMethod(
        this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
