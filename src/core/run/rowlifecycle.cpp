#include "core/run/rowlifecycle.h"

#include <algorithm>

RowLifecycle::RowLifecycle(JobListModel& jobs)
    : m_jobs(jobs)
{
}

RowLifecycle::~RowLifecycle()
{
    clear();
}

std::vector<RowStep> RowLifecycle::steps() const
{
    std::vector<RowStep> steps;
    steps.reserve(m_rows.size());
    for (const std::unique_ptr<RowWork>& row : m_rows)
        steps.push_back(row->m_step);
    return steps;
}

RowWork* RowLifecycle::firstUnshown()
{
    // Endings are shown in list order, and a shown one stays shown: the search goes on from where
    // it stopped last.
    while (m_firstUnshown < m_rows.size() && m_rows[m_firstUnshown]->m_endShown)
        ++m_firstUnshown;
    return m_firstUnshown < m_rows.size() ? m_rows[m_firstUnshown].get() : nullptr;
}

std::unique_ptr<RowWork> RowLifecycle::madeFor(quint64 jobId) const
{
    const JobListModel::Job& job = m_jobs.job(m_jobs.rowOfJob(jobId));
    auto row = std::make_unique<RowWork>();
    row->jobId = job.id;
    row->pageAddress = job.url;
    row->title = job.title;
    row->stageBeforeRun = job.stage;
    // The one place the row's own knowledge reaches its tags, the album and track number a
    // playlist row takes from its list among it.
    row->video = VideoDescription { job.title, {}, job.url, job.listTitle, job.listPosition };
    return row;
}

void RowLifecycle::begin(const QList<quint64>& jobIds)
{
    clear();
    join(jobIds);
}

void RowLifecycle::join(const QList<quint64>& jobIds)
{
    // Joining rows go after the ones already in the run: the rows before them keep their order.
    for (const quint64 id : jobIds) {
        if (RowWork* earlier = row(id)) {
            earlier->endTools();
            m_rows.erase(std::find_if(
                m_rows.begin(), m_rows.end(), [earlier](const auto& row) { return row.get() == earlier; }));
        }
        m_rows.push_back(madeFor(id));
        m_byJob.insert(id, m_rows.back().get());
    }
    recount();
    m_firstUnshown = 0;
}

void RowLifecycle::clear()
{
    for (const std::unique_ptr<RowWork>& row : m_rows)
        row->endTools();
    m_rows.clear();
    m_byJob.clear();
    m_counts = {};
    m_firstUnshown = 0;
}

void RowLifecycle::showReady(quint64 jobId)
{
    m_jobs.setStage(m_jobs.rowOfJob(jobId), RowStage::ready());
}

void RowLifecycle::takeForResolving(RowWork& row)
{
    moveTo(row, RowStep::Resolving);
    show(row, RowStage::resolving());
}

void RowLifecycle::resolved(RowWork& row)
{
    moveTo(row, RowStep::Resolved);
}

void RowLifecycle::waitAgain(RowWork& row)
{
    moveTo(row, RowStep::Waiting);
}

void RowLifecycle::waitForToolsUpdate(RowWork& row)
{
    moveTo(row, RowStep::WaitingForTools);
    show(row, RowStage::waitingForToolsUpdate());
}

void RowLifecycle::waitOutRateLimit(RowWork& row, const QDateTime& until)
{
    moveTo(row, RowStep::Waiting);
    showRateLimitWait(row, until);
}

void RowLifecycle::showRateLimitWait(RowWork& row, const QDateTime& until)
{
    row.showsRateLimitWait = until.isValid();
    show(row, until.isValid() ? RowStage::waitingForRateLimit(until) : row.stageBeforeRun);
}

void RowLifecycle::waitForMedia(RowWork& row)
{
    moveTo(row, RowStep::WaitingForMedia);
    show(row, RowStage::waitingForMedia());
}

void RowLifecycle::startDownloading(RowWork& row)
{
    moveTo(row, RowStep::Downloading);
    show(row, RowStage::downloading());
}

void RowLifecycle::countBytes(RowWork& row, qint64 received, qint64 totalSize)
{
    show(row, RowStage::downloading(RowProgress { received, totalSize }));
}

void RowLifecycle::downloaded(RowWork& row)
{
    moveTo(row, RowStep::Downloaded);
}

void RowLifecycle::showConverting(RowWork& row)
{
    show(row, RowStage::converting());
}

void RowLifecycle::startConverting(RowWork& row)
{
    moveTo(row, RowStep::Converting);
}

void RowLifecycle::countSeconds(RowWork& row)
{
    show(row, RowStage::converting(RowProgress { row.progressValue, row.progressMaximum }));
}

void RowLifecycle::finish(RowWork& row, const RowStage& end)
{
    leave(row);
    row.m_end = end;
    if (m_endListener)
        m_endListener(row);
}

void RowLifecycle::showEnd(RowWork& row)
{
    row.m_endShown = true;
    if (row.m_end)
        show(row, *row.m_end);
}

void RowLifecycle::drop(RowWork& row)
{
    // Not started, or sent back to wait out YouTube's limit: it keeps its own status.
    if (row.showsRateLimitWait && m_jobs.rowOfJob(row.jobId) >= 0)
        showRateLimitWait(row, {});
    leave(row);
    row.m_endShown = true;
}

void RowLifecycle::leave(RowWork& row)
{
    // Whatever still works for the row ends with it (a resolver asked for a new address among
    // them, whose answer would otherwise reach a download that is gone), and so does what it
    // made in the run's folder.
    row.endTools();
    row.partialOutput.reset();
    row.folder.reset();
    moveTo(row, RowStep::Finished);
}

void RowLifecycle::moveTo(RowWork& row, RowStep step)
{
    --m_counts[static_cast<size_t>(row.m_step)];
    row.m_step = step;
    ++m_counts[static_cast<size_t>(step)];
}

void RowLifecycle::recount()
{
    m_counts = {};
    for (const std::unique_ptr<RowWork>& row : m_rows)
        ++m_counts[static_cast<size_t>(row->m_step)];
}

void RowLifecycle::show(const RowWork& row, const RowStage& stage)
{
    m_jobs.setStage(m_jobs.rowOfJob(row.jobId), stage);
}
