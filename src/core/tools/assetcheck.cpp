#include "core/tools/assetcheck.h"

#include "core/platform/ownerlock.h"
#include "core/tools/releasechecks.h"
#include "core/tools/releaseverifier.h"
#include "core/tools/zipentry.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

struct AssetCheck::Handover {
    QMutex mutex;
    bool ownerGone = false;
    bool workerDone = false;
};

namespace {

struct AssetFiles {
    ChecksumSource checksumSource;
    QString asset;
    QString archiveEntry;
    qint64 maxProgramBytes = 0;
    QString downloaded;
    QString program;
    QString wantedSha256;
};

AssetCheckResult checkAssetFiles(const AssetFiles& files)
{
    using P = ToolUpdateResult::Problem;
    const QString actual = fileSha256(files.downloaded);
    if (actual != files.wantedSha256)
        return { P::ChecksumMismatch, checksumMismatchDetail(files.checksumSource, files.asset, actual, files.wantedSha256) };
    if (files.archiveEntry.isEmpty())
        return {};
    QString error;
    if (!extractZipEntry(files.downloaded, files.archiveEntry, files.program, files.maxProgramBytes, error))
        return { P::DoesNotRun, error };
    QFile::remove(files.downloaded);
    return {};
}

} // namespace

AssetCheck::AssetCheck(const ToolRelease& release, QString partFolder, QString downloaded, QString program,
    QString wantedSha256, std::shared_ptr<OwnerLock> folderLock, QObject* parent)
    : QObject(parent)
    , m_handover(std::make_shared<Handover>())
    , m_partFolder(std::move(partFolder))
{
    qRegisterMetaType<AssetCheckResult>();
    // The zip reader is loaded here, on the thread that owns the program's other objects.
    releaseChecks();
    const AssetFiles files { release.checksumSource, release.asset, release.archiveEntry, release.maxProgramBytes,
        std::move(downloaded), std::move(program), std::move(wantedSha256) };
    connect(&m_watcher, &QFutureWatcher<AssetCheckResult>::finished, this,
        [this] {
            m_told = true;
            Q_EMIT finished(m_watcher.result());
        });
    m_watcher.setFuture(QtConcurrent::run(
        [files, handover = m_handover, partFolder = m_partFolder, lock = std::move(folderLock)]() mutable {
            const AssetCheckResult result = checkAssetFiles(files);
            {
                const QMutexLocker locker(&handover->mutex);
                handover->workerDone = true;
                if (handover->ownerGone)
                    QDir(partFolder).removeRecursively();
            }
            // Let go before the result is out: whoever hears it finds the lock as its owner left it.
            lock.reset();
            return result;
        }));
}

AssetCheck::~AssetCheck()
{
    if (m_told)
        return;
    const QMutexLocker locker(&m_handover->mutex);
    m_handover->ownerGone = true;
    // Done but not yet told: the folder is this side's to remove, while its owner still holds the
    // lock. Still working: the worker removes it once done.
    if (m_handover->workerDone)
        QDir(m_partFolder).removeRecursively();
}
