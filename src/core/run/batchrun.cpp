#include "core/run/batchrun.h"

#include "core/joblist/servicehosts.h"
#include "core/platform/patternmatch.h"
#include "core/platform/runtempfolder.h"
#include "core/run/runending.h"
#include "core/run/runscheduling.h"
#include "core/services/appservices.h"
#include "core/settings/batchrunsettings.h"

#include <QDir>
#include <QEventLoopLocker>

#include <algorithm>

BatchRun::BatchRun(AppServices& services, JobListModel& jobs, BatchRunSettings& settings, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_jobs(jobs)
    , m_settings(settings)
    , m_rows(jobs)
    , m_report(m_rows)
    , m_recovery(m_rows, m_phase, services, settings)
    , m_steps(m_rows, m_report, m_recovery, m_phase, services, settings)
{
    // A program of ours that died in the middle of a run (killed, crashed, logged out) could not
    // remove its temporary folder: this start does.
    RunTempFolder::removeAbandoned(m_tempBaseFolder);
    m_rows.setEndListener([this](RowWork& row) { rowEnded(row); });
    // A row taken off the list ends its tools now, not when another row next moves on.
    connect(&m_jobs, &JobListModel::rowsRemoved, this, &BatchRun::schedule);
    connect(&m_jobs, &JobListModel::modelReset, this, &BatchRun::schedule);
    connect(&m_pacer, &ResolverPacer::mayStartAgain, this, &BatchRun::schedule);
    connect(&m_recovery, &ResolverRecovery::rowsMayMove, this, &BatchRun::schedule);
    connect(&m_steps, &RowSteps::rowMoved, this, &BatchRun::schedule);
    connect(&m_report, &RunReport::progressChanged, this, &BatchRun::progressChanged);
    connect(&m_recovery, &ResolverRecovery::rateLimitNoticeChanged, this,
        [this](const QString& text) { Q_EMIT noticeChanged(text.isEmpty() ? m_pacingNotice : text); });
}

BatchRun::~BatchRun()
{
    // A run cut short by the end of the program: its tools end now without reporting back, and
    // the half-written outputs (files of ours, never one under a final name) go with the rows,
    // the temporary folder with the steps.
    if (m_resolver)
        m_resolver->disconnect(this);
    m_resolver.reset();
    m_rows.clear();
}

void BatchRun::setTempBaseFolder(const QString& folder)
{
    m_tempBaseFolder = folder;
    RunTempFolder::removeAbandoned(m_tempBaseFolder);
}

void BatchRun::setStallTimeout(int milliseconds)
{
    m_steps.setStallTimeout(milliseconds);
}

void BatchRun::setRowTools(RowToolFactory& tools)
{
    m_steps.setTools(tools);
}

void BatchRun::setToolsMaintenance(ToolsUpkeep* maintenance)
{
    m_recovery.setToolsMaintenance(maintenance);
}

void BatchRun::setRateLimitWaits(const QList<std::chrono::milliseconds>& waits)
{
    m_recovery.setRateLimitWaits(waits);
}

void BatchRun::start()
{
    QList<quint64> jobIds;
    for (int index = 0; index < m_jobs.rowCount(); ++index)
        jobIds.append(m_jobs.job(index).id);
    startRows(jobIds);
}

bool BatchRun::retry(const QList<quint64>& jobIds)
{
    // A run that is stopping or ending takes no more rows.
    if (m_phase == RunPhase::Stopping || m_phase == RunPhase::Ending)
        return false;
    QList<quint64> ready;
    for (const quint64 id : jobIds) {
        const RowWork* earlier = m_rows.row(id);
        if (m_jobs.rowOfJob(id) < 0 || (isActive() && earlier != nullptr && earlier->step() != RowStep::Finished))
            continue;
        m_rows.showReady(id);
        ready.append(id);
    }
    if (ready.isEmpty())
        return false;
    if (!isActive()) {
        startRows(ready);
        return true;
    }
    // Its first end no longer counts: the retry's does.
    for (const quint64 id : std::as_const(ready)) {
        if (const RowWork* earlier = m_rows.row(id))
            m_report.takeBack(*earlier);
    }
    m_rows.join(ready);
    Q_EMIT rowsJoined(ready);
    schedule();
    return true;
}

void BatchRun::startRows(const QList<quint64>& jobIds)
{
    if (isActive())
        return;
    m_phase = RunPhase::Running;
    m_conversionsAtOnce = std::clamp(m_settings.conversionsAtOnce(), 1, maximumConversionsAtOnce);
    m_report.begin(m_conversionsAtOnce);
    m_rows.begin(jobIds);
    m_steps.begin(m_tempBaseFolder);
    const int rows = static_cast<int>(jobIds.size());
    const bool withCookies = m_settings.cookieSource().isSet();
    m_pacer.begin(rows, withCookies);
    m_pacingNotice = pacingNotice(rows, withCookies, m_services.texts);
    if (!m_pacingNotice.isEmpty())
        Q_EMIT noticeChanged(m_pacingNotice);
    m_keepApplication = std::make_unique<QEventLoopLocker>();
    Q_EMIT rowsJoined(jobIds);
    schedule();
}

void BatchRun::requestStop()
{
    if (m_phase != RunPhase::Running && m_phase != RunPhase::Stopping)
        return;
    m_phase = RunPhase::Stopping;
    schedule();
}

// Every change of a row leads here through the event loop, so no tool is destroyed while it is
// still reporting, and a long list never deepens the stack. Each step walks the rows a few
// times, never once per row.
void BatchRun::schedule()
{
    if (m_advanceScheduled)
        return;
    m_advanceScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_advanceScheduled = false;
            advance();
        },
        Qt::QueuedConnection);
}

void BatchRun::advance()
{
    if (m_phase != RunPhase::Running && m_phase != RunPhase::Stopping)
        return;
    dropRemovedRows();
    m_report.showEndsInListOrder();
    if (m_phase == RunPhase::Stopping)
        stopEveryRow();
    else
        startNextSteps();
    if (m_rows.firstUnshown() == nullptr && !m_resolver)
        endRun();
}

// A row taken off the list is dropped: its tools end without reporting, what it made goes.
void BatchRun::dropRemovedRows()
{
    for (const std::unique_ptr<RowWork>& row : m_rows.rows()) {
        if (row->step() != RowStep::Finished && m_jobs.rowOfJob(row->jobId) < 0)
            m_rows.drop(*row);
    }
}

void BatchRun::stopEveryRow()
{
    m_pacer.stop();
    m_recovery.stop();
    if (m_resolver)
        m_resolver->stop();
    for (const std::unique_ptr<RowWork>& row : m_rows.rows())
        m_steps.stop(*row);
}

void BatchRun::startNextSteps()
{
    for (const int row : rowsToConvert(m_rows.steps(), m_conversionsAtOnce))
        m_steps.startConversion(*m_rows.rows()[static_cast<size_t>(row)]);
    for (const int row : rowsToDownload(m_rows.steps(), m_conversionsAtOnce, m_steps.downloadsAtOnce()))
        m_steps.startDownload(*m_rows.rows()[static_cast<size_t>(row)]);
    if (!m_resolver && resolverWanted(m_rows.steps(), m_conversionsAtOnce))
        startResolver();
}

void BatchRun::startResolver()
{
    if (m_recovery.holdsResolverBack() || !m_pacer.mayStartNow())
        return;
    std::unique_ptr<PageResolver> resolver = m_steps.tools().makeResolver(m_steps.tempFolder().path());
    const QStringList pages = takePagesToResolve(
        m_pacer.pagesForNextRun(resolverBatchSize(m_rows.steps(), resolver->pagesPerRun(), m_conversionsAtOnce)));
    if (pages.isEmpty())
        return;
    m_pacer.pagesAsked(static_cast<int>(pages.size()));
    launchResolver(std::move(resolver), pages);
}

// The next waiting rows, up to batchSize, are shown as downloading and handed to the resolver;
// one that cannot be (converted before, another site's address, no temporary folder) ends at
// once.
QStringList BatchRun::takePagesToResolve(int batchSize)
{
    QStringList pages;
    for (const std::unique_ptr<RowWork>& row : m_rows.rows()) {
        if (row->step() != RowStep::Waiting)
            continue;
        // A row whose shared run broke down is resolved on its own.
        if (pages.size() >= batchSize || (row->resolveAlone && !pages.isEmpty()))
            break;
        // Rows are weighed against the history once it has been read.
        if (!m_steps.historyReady())
            break;
        if (endsBeforeResolving(*row))
            continue;
        pages.append(row->pageAddress);
        if (row->resolveAlone)
            break;
    }
    return pages;
}

// With the setting on, a row whose file is still where an earlier conversion to this format and
// folder put it ends at once: nothing is fetched, and the file is left as it is.
bool BatchRun::endsBeforeResolving(RowWork& row)
{
    const QString earlierFile = m_steps.convertedBefore(row);
    if (!earlierFile.isEmpty()) {
        m_rows.finish(row, RowStage::convertedBefore(QDir::toNativeSeparators(earlierFile)));
        return true;
    }
    m_rows.takeForResolving(row);
    if (!matchesPattern(row.pageAddress, videoServiceDomainLabel())) {
        m_rows.finish(row, RowStage::failed(RowStage::Failure::WebsiteNotSupported));
        return true;
    }
    if (!m_steps.tempFolder().isValid()) {
        m_rows.finish(row,
            RowStage::failed(RowStage::Failure::CannotDownload, QStringLiteral("Cannot create a temporary folder")));
        return true;
    }
    return false;
}

void BatchRun::launchResolver(std::unique_ptr<PageResolver> resolver, const QStringList& pages)
{
    m_resolver = std::move(resolver);
    m_pagesInResolverRun = static_cast<int>(pages.size());
    connect(m_resolver.get(), &PageResolver::resolved, this, &BatchRun::mediaResolved);
    connect(m_resolver.get(), &PageResolver::finished, this, [this] {
        m_resolver.release()->deleteLater();
        schedule();
    });
    m_resolver->start(pages);
}

void BatchRun::mediaResolved(const QString& pageAddress, const ResolvedMedia& media)
{
    const auto found = std::find_if(m_rows.rows().cbegin(), m_rows.rows().cend(), [&pageAddress](const auto& row) {
        return row->step() == RowStep::Resolving && row->pageAddress == pageAddress;
    });
    if (found == m_rows.rows().cend())
        return;
    RowWork& row = **found;
    if (m_phase == RunPhase::Stopping) {
        m_rows.finish(row, RowStage::stopped());
    } else if (!media.ok) {
        m_recovery.resolutionFailed(row, media, m_pagesInResolverRun);
    } else {
        m_recovery.pageResolved();
        row.media = media;
        row.track = media.trackFields ? trackInfoFor(*media.trackFields, row.video) : plainTrackInfo(row.video);
        m_rows.resolved(row);
        schedule();
    }
}

void BatchRun::rowEnded(RowWork& row)
{
    m_report.rowEnded(row);
    schedule();
}

void BatchRun::endRun()
{
    m_phase = RunPhase::Ending;
    m_pacer.stop();
    m_recovery.stop();
    Q_EMIT noticeChanged({});
    m_rows.clear();
    m_steps.end();
    if (m_ending == nullptr) {
        runEnded();
        return;
    }
    connect(m_ending, &RunEnding::finished, this, &BatchRun::runEnded, Qt::SingleShotConnection);
    m_ending->start();
}

void BatchRun::runEnded()
{
    m_phase = RunPhase::Idle;
    m_keepApplication.reset();
    Q_EMIT finished();
}
