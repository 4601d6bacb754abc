/*
 * Estimates a run's progress and time left from the job list. addRows() records the run's job ids
 * and starts the clock, fraction() weighs the stages of those rows, and remainingMs() stretches
 * the elapsed time over the share left. clear() drops the ids and stops the clock, so isRunning()
 * turns false and elapsedMs() returns zero.
 */
#include "core/run/runprogressestimate.h"

#include "core/joblist/joblistmodel.h"

namespace {

// Waiting kinds count 0, downloading 0 to 0.5, converting 0.5 to 1, and ended kinds 1. A
// converting row at 30 of 120 seconds gives 0.5 + 0.25 / 2 = 0.625.
double rowFraction(const RowStage& stage)
{
    const RowProgress count = stage.progress.value_or(RowProgress {});
    // With no count or a total of 0 the step is 0; a count past its total is capped at 1.
    const double step = count.total > 0 ? qBound(0.0, double(count.done) / double(count.total), 1.0) : 0.0;
    switch (stage.kind) {
    case RowStage::Kind::Ready:
    case RowStage::Kind::Resolving:
    case RowStage::Kind::WaitingForToolsUpdate:
    case RowStage::Kind::WaitingForRateLimit:
    case RowStage::Kind::WaitingForMedia:
        return 0.0;
    case RowStage::Kind::Downloading:
        return step / 2;
    case RowStage::Kind::Converting:
        return 0.5 + step / 2;
    case RowStage::Kind::Completed:
    case RowStage::Kind::Stopped:
    case RowStage::Kind::ConvertedBefore:
    case RowStage::Kind::Failed:
        return 1.0;
    }
    return 0.0;
}

// Before this much is done, or this much time has passed, a guess would swing too widely to help.
constexpr double smallestFraction = 0.01;
constexpr qint64 shortestElapsedMs = 2000;

} // namespace

RunProgressEstimate::RunProgressEstimate(const JobListModel& jobs, QObject* parent)
    : QObject(parent)
    , m_jobs(jobs)
{
}

void RunProgressEstimate::addRows(const QList<quint64>& jobIds)
{
    // The clock starts only while no rows are held, so rows that join later keep the run's start
    // time.
    if (m_jobIds.isEmpty())
        m_clock.start();
    for (const quint64 id : jobIds)
        m_jobIds.insert(id);
}

void RunProgressEstimate::clear()
{
    m_jobIds.clear();
    m_clock.invalidate();
}

// One pass over the list: cheap enough once a second with thousands of rows.
double RunProgressEstimate::fraction() const
{
    if (m_jobIds.isEmpty())
        return 0.0;
    double done = 0.0;
    qsizetype present = 0;
    for (int row = 0; row < m_jobs.rowCount(); ++row) {
        const JobListModel::Job& job = m_jobs.job(row);
        if (m_jobIds.contains(job.id)) {
            done += rowFraction(job.stage);
            ++present;
        }
    }
    // Rows removed during the run count as done: they are nothing left to do.
    const qsizetype removed = m_jobIds.size() - present;
    // Four rows, one converting at 0.625, one finished, one removed and one waiting, give (0.625 +
    // 1 + 1) / 4 ≈ 0.656.
    return qBound(0.0, (done + double(removed)) / double(m_jobIds.size()), 1.0);
}

qint64 RunProgressEstimate::elapsedMs() const
{
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

std::optional<qint64> RunProgressEstimate::remainingMs() const
{
    return remainingMs(elapsedMs(), fraction());
}

std::optional<qint64> RunProgressEstimate::remainingMs(qint64 elapsedMs, double fraction)
{
    if (fraction < smallestFraction || elapsedMs < shortestElapsedMs)
        return std::nullopt;
    // 60000 ms elapsed at 0.25 done gives 60000 × 0.75 / 0.25 = 180000 ms left.
    return qint64(double(elapsedMs) * (1.0 - qMin(fraction, 1.0)) / fraction);
}

QString RunProgressEstimate::durationText(qint64 milliseconds)
{
    // A negative input shows as 0:00; 65000 ms gives 1:05 and 3725000 ms gives 1:02:05.
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds / 60) % 60;
    const QChar zero(u'0');
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
}
