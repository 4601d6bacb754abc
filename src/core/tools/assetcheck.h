#pragma once

#include "core/tools/toolrelease.h"
#include "core/tools/toolupdateresult.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

class OwnerLock;

// What the checks of a downloaded asset found: Problem::None when the program is ready for its
// smoke test.
struct AssetCheckResult {
    ToolUpdateResult::Problem problem = ToolUpdateResult::Problem::None;
    QString detail;
};

// The checks of a downloaded asset that read or write it whole: its SHA-256 must be the expected
// one, and an archive gives up its one program entry within the size limit (nothing else of it is
// written, and the archive is removed after). A large or hostile file (a zip bomb) takes seconds
// of them, so they run on a worker thread; finished() comes back on the thread that made this
// object.
//
// The worker owns the ".part" folder until it is done: destroyed before then, this object leaves
// the folder's removal to the worker, which holds the tools folder lock until it has removed it,
// so no other program's update ever finds the folder half-written or has it removed under it.
class AssetCheck final : public QObject {
    Q_OBJECT
public:
    // downloaded: the asset in partFolder; program: where the program is to be (the asset itself
    // when it is no archive).
    AssetCheck(const ToolRelease& release, QString partFolder, QString downloaded, QString program,
        QString wantedSha256, std::shared_ptr<OwnerLock> folderLock, QObject* parent = nullptr);
    ~AssetCheck() override;

Q_SIGNALS:
    void finished(const AssetCheckResult& result);

private:
    // Between this object and the worker, under its mutex: who removes the ".part" folder when
    // this object goes first.
    struct Handover;

    std::shared_ptr<Handover> m_handover;
    QString m_partFolder;
    QFutureWatcher<AssetCheckResult> m_watcher;
    // The result has been handed out: the folder is the receiver's again.
    bool m_told = false;
};

Q_DECLARE_METATYPE(AssetCheckResult)
