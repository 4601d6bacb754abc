#pragma once

#include "core/tools/releasedownload.h"
#include "core/tools/toolrelease.h"
#include "core/tools/toolupdateresult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class AssetCheck;
struct AssetCheckResult;
class OwnerLock;
class QNetworkAccessManager;

// Installs or updates one tool in the tools folder from its latest release (described by a
// ToolRelease), in the same steps for every tool. One program at a time updates a tools folder:
// while another holds its lock, the update ends at once as Failed with Problem::AnotherUpdate,
// touching nothing and noting no check. Nothing downloaded runs before it is checked:
//   1. the checksum files are fetched and read (a signature first, when the tool signs them);
//      when the record and the installed copy already have that checksum, the tool is up to date
//      and nothing more is downloaded;
//   2. the asset is downloaded into the tool's ".part" folder, within size and transfer limits;
//   3. its SHA-256 must be the expected one;
//   4. an archive gives up its one program entry (nothing else of it is written);
//      3 and 4 read or write the whole file, so they run on a worker thread (AssetCheck);
//   5. the program must answer --version with a version the tool accepts (the smoke test);
//   6. it is renamed into place, the previous copy kept until then and put back when that fails;
//   7. the record notes the tool, its version, checksum and source, and the time of the check.
// Whatever way it ends, the ".part" folder is gone (once the worker is done, when stopped during
// steps 3 and 4) and nothing outside the tools folder is touched. A failure or an up-to-date answer
// counts as a check too, so the automatic update does not retry at every start.
class ToolInstaller final : public QObject {
    Q_OBJECT
public:
    ToolInstaller(QNetworkAccessManager& network, QString toolsFolder, ToolRelease release, QObject* parent = nullptr);
    ~ToolInstaller() override;

    // For the release files of the next start; shortened by tests.
    void setTransferLimits(const TransferLimits& limits) { m_limits = limits; }
    // Asynchronous; ignored while an update is going on.
    void start();
    // Ends the update; finished() follows with Stopped and nothing changed.
    void stop();
    bool isRunning() const { return m_step != Step::Idle; }

    const ToolRelease& release() const { return m_release; }

Q_SIGNALS:
    void progressChanged(qint64 received, qint64 total);
    // Exactly once per start, always after start() and stop() have returned.
    void finished(const ToolUpdateResult& result);

private:
    enum class Step { Idle, ChecksumFiles, Asset, AssetCheck, SmokeTest };

    void fetchNextChecksumFile();
    void fetched(bool ok, const QString& failure);
    void checkChecksumFiles();
    bool isUpToDate() const;
    void downloadAsset();
    void checkAsset();
    void assetChecked(const AssetCheckResult& result);
    void smokeTest(const QString& program);
    void smokeTested(const QString& output);
    void place(const QString& version, const QString& versionOutput);
    void fail(ToolUpdateResult::Problem problem, const QString& detail);
    // Ends as Failed without touching the tools folder or noting a check (what fail() does first).
    void finishFailed(ToolUpdateResult::Problem problem, const QString& detail);
    // Ends the step under way; the ".part" folder goes now, or with the worker still checking it.
    void dropWork();
    void finish(ToolUpdateResult result);
    void noteCheck() const;
    QString partFolder() const;
    QString partPath(const QString& fileName) const;

    QNetworkAccessManager& m_network;
    QString m_toolsFolder;
    ToolRelease m_release;
    QUrl m_base;
    TransferLimits m_limits;
    std::unique_ptr<ReleaseDownload> m_download;
    std::unique_ptr<QObject> m_smokeTestContext;
    std::unique_ptr<AssetCheck> m_assetCheck;
    // Held from start() until finished(), and by a worker still checking the asset.
    std::shared_ptr<OwnerLock> m_folderLock;
    Step m_step = Step::Idle;
    QList<QByteArray> m_checksumBodies;
    QString m_wantedSha256;
};
