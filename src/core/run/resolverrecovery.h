#pragma once

#include "core/resolve/ratelimitwait.h"
#include "core/resolve/resolvedmedia.h"
#include "core/run/runphase.h"

#include <QObject>
#include <QString>

#include <chrono>

class BatchRunSettings;
class RowLifecycle;
class RowToolFactory;
class ToolsUpkeep;
struct AppServices;
struct RowStage;
struct RowWork;
struct ToolUpdateResult;

// What a run does when the resolver lets a row down, rather than failing the row at once:
// - YouTube limits requests: the row goes back to wait with those the resolver has not reached,
//   and no resolver run starts until the wait (5, 15, then 30 minutes) is over;
// - the resolver failed as an out-of-date one does: a tools update is started (at most every
//   30 minutes) and the row is tried once more after a new copy was installed;
// - the resolver run it shared broke down before answering for it: it is resolved once more,
//   alone;
// - the download's address was refused (403): the resolver is asked for a fresh one and the
//   download goes on from the same byte.
class ResolverRecovery final : public QObject {
    Q_OBJECT
public:
    ResolverRecovery(RowLifecycle& rows, const RunPhase& phase, AppServices& services, BatchRunSettings& settings,
        QObject* parent = nullptr);

    // Who keeps the YouTube tools current; without it a row failing as with an out-of-date
    // resolver just fails.
    void setToolsMaintenance(ToolsUpkeep* maintenance);
    // How long the waits for YouTube's limit are, shortened by tests.
    void setRateLimitWaits(const QList<std::chrono::milliseconds>& waits);

    // No resolver run may start while YouTube's limit is waited out.
    bool holdsResolverBack() const { return m_rateLimitWait.isWaiting(); }
    // A page was resolved: the next limit is waited out from the first wait again.
    void pageResolved() { m_rateLimitWait.pageResolved(); }
    // Ends a wait going on, without a word.
    void stop() { m_rateLimitWait.stop(); }

    // The resolver could not answer for the row (media.ok false); pagesInRun: how many pages its
    // run was asked about. The row waits to be tried again, or ends with the reason.
    void resolutionFailed(RowWork& row, const ResolvedMedia& media, int pagesInRun);
    // The row's download had its address refused: a resolver made by tools, working in folder,
    // is asked for a new one.
    void resolveAgain(RowWork& row, RowToolFactory& tools, const QString& folder);

Q_SIGNALS:
    // A row was sent back to wait, or a wait has ended: the run may start steps.
    void rowsMayMove();
    // The words beside the progress bar while YouTube's limit is waited out; empty when the
    // wait has ended.
    void rateLimitNoticeChanged(const QString& text);

private:
    bool waitOutRateLimit(RowWork& row);
    void rateLimitWaitEnded();
    void failRowsNotResolved(const QString& detail);
    bool retryAfterToolsUpdate(RowWork& row, const ResolvedMedia& media, const QString& detail);
    void toolsUpdateFinished(const ToolUpdateResult& result);
    QString failureDetail(const ResolvedMedia& media) const;
    QString failureMessage(const ResolvedMedia& media) const;

    RowLifecycle& m_rows;
    const RunPhase& m_phase;
    AppServices& m_services;
    BatchRunSettings& m_settings;
    ToolsUpkeep* m_toolsMaintenance = nullptr;
    QMetaObject::Connection m_toolsUpdateConnection;
    RateLimitWait m_rateLimitWait;
};
