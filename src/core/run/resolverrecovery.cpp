#include "core/run/resolverrecovery.h"

#include "core/joblist/rowstagetext.h"
#include "core/resolve/resolvererror.h"
#include "core/run/rowlifecycle.h"
#include "core/services/appservices.h"
#include "core/settings/batchrunsettings.h"
#include "core/tools/toolsupkeep.h"

ResolverRecovery::ResolverRecovery(
    RowLifecycle& rows, const RunPhase& phase, AppServices& services, BatchRunSettings& settings, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_phase(phase)
    , m_services(services)
    , m_settings(settings)
{
    connect(&m_rateLimitWait, &RateLimitWait::ended, this, &ResolverRecovery::rateLimitWaitEnded);
}

void ResolverRecovery::setToolsMaintenance(ToolsUpkeep* maintenance)
{
    disconnect(m_toolsUpdateConnection);
    m_toolsMaintenance = maintenance;
    // One connection for the object's life, not one per waiting row: the rows waiting are looked
    // for when an update ends, so one that ends after its run (or after its rows went) finds none.
    if (maintenance != nullptr)
        m_toolsUpdateConnection
            = connect(maintenance, &ToolsUpkeep::updateFinished, this, &ResolverRecovery::toolsUpdateFinished);
}

void ResolverRecovery::setRateLimitWaits(const QList<std::chrono::milliseconds>& waits)
{
    m_rateLimitWait.setWaits(waits);
}

// A plain message for the tooltip (unless it is about reading the cookies: it names the browser
// profile's folder).
QString ResolverRecovery::failureMessage(const ResolvedMedia& media) const
{
    return resolverErrorMessage(media.error, m_services.texts, cookieSourceName(m_settings.cookieSource()));
}

// The plain message with the resolver's own line below it for the details.
QString ResolverRecovery::failureDetail(const ResolvedMedia& media) const
{
    const QString message = failureMessage(media);
    const QString line = resolverLineMayBeShown(media.error) ? media.errorLine : QString();
    if (message.isEmpty())
        return line;
    return line.isEmpty() ? message : message + QStringLiteral("\n\n") + line;
}

void ResolverRecovery::resolutionFailed(RowWork& row, const ResolvedMedia& media, int pagesInRun)
{
    const QString detail = failureDetail(media);
    if (media.runBrokeDown && pagesInRun > 1 && !row.resolveAlone) {
        row.resolveAlone = true;
        m_rows.waitAgain(row);
        Q_EMIT rowsMayMove();
        return;
    }
    if (media.error == ResolverError::RateLimited) {
        if (waitOutRateLimit(row))
            return;
        // Every wait has been waited and the limit still holds: the rows left would meet it too.
        m_rows.finish(row, RowStage::failed(RowStage::Failure::CannotDownload, detail));
        failRowsNotResolved(failureMessage(media));
        return;
    }
    if (!retryAfterToolsUpdate(row, media, detail))
        m_rows.finish(row, RowStage::failed(RowStage::Failure::CannotDownload, detail));
}

// YouTube limits requests: the row goes back to wait with those the resolver has not reached,
// and no resolver run starts until the wait is over. Rows on their way finish meanwhile.
bool ResolverRecovery::waitOutRateLimit(RowWork& row)
{
    const bool waitingAlready = m_rateLimitWait.isWaiting();
    if (!m_rateLimitWait.begin())
        return false;
    const QDateTime until = m_rateLimitWait.waitsUntil();
    m_rows.waitOutRateLimit(row, until);
    if (waitingAlready)
        return true;
    for (const std::unique_ptr<RowWork>& waiting : m_rows.rows()) {
        if (waiting->step() == RowStep::Waiting)
            m_rows.showRateLimitWait(*waiting, until);
    }
    // The notice beside the progress bar says what the rows say.
    Q_EMIT rateLimitNoticeChanged(rowStageText(RowStage::waitingForRateLimit(until), m_services.texts));
    return true;
}

void ResolverRecovery::rateLimitWaitEnded()
{
    for (const std::unique_ptr<RowWork>& row : m_rows.rows()) {
        if (row->step() == RowStep::Waiting && row->showsRateLimitWait)
            m_rows.showRateLimitWait(*row, {});
    }
    Q_EMIT rateLimitNoticeChanged({});
    Q_EMIT rowsMayMove();
}

void ResolverRecovery::failRowsNotResolved(const QString& detail)
{
    for (const std::unique_ptr<RowWork>& row : m_rows.rows()) {
        if (row->step() == RowStep::Waiting)
            m_rows.finish(*row, RowStage::failed(RowStage::Failure::CannotDownload, detail));
    }
}

bool ResolverRecovery::retryAfterToolsUpdate(RowWork& row, const ResolvedMedia& media, const QString& detail)
{
    if (row.retriedAfterToolsUpdate || m_toolsMaintenance == nullptr || !meansToolsOutOfDate(media.error))
        return false;
    // An update already running (for an earlier row, the check at start or the menu command)
    // brings the new copy for this row too.
    if (!m_toolsMaintenance->isUpdating() && !m_toolsMaintenance->updateAfterFailure())
        return false;
    row.retriedAfterToolsUpdate = true;
    row.pendingDetail = detail;
    m_rows.waitForToolsUpdate(row);
    return true;
}

// Every row of this run waiting for the update is tried once more with the new copy, or fails
// with its own reason when there is none.
void ResolverRecovery::toolsUpdateFinished(const ToolUpdateResult& result)
{
    for (const std::unique_ptr<RowWork>& row : m_rows.rows()) {
        if (row->step() != RowStep::WaitingForTools)
            continue;
        if (result.outcome == ToolUpdateResult::Outcome::Installed) {
            m_rows.waitAgain(*row);
            Q_EMIT rowsMayMove();
        } else {
            m_rows.finish(*row, RowStage::failed(RowStage::Failure::CannotDownload, row->pendingDetail));
        }
    }
}

// The address was refused in the middle of the download: the resolver is asked for a fresh one
// and the download goes on from the same byte; without one it ends, and so does the row. The
// resolver is the row's: it ends with the row.
void ResolverRecovery::resolveAgain(RowWork& row, RowToolFactory& tools, const QString& folder)
{
    if (m_phase == RunPhase::Stopping || row.reresolver) {
        row.download->stop();
        return;
    }
    row.reresolver = tools.makeResolver(folder);
    connect(
        row.reresolver.get(), &PageResolver::resolved, &row, [this, &row](const QString&, const ResolvedMedia& media) {
            if (m_phase != RunPhase::Stopping && media.ok) {
                row.download->resume(QUrl(media.address), media.headers);
            } else {
                row.pendingDetail = media.errorLine;
                row.download->stop();
            }
        });
    connect(row.reresolver.get(), &PageResolver::finished, &row, [&row] { row.reresolver.release()->deleteLater(); });
    row.reresolver->start({ row.pageAddress });
}
