#pragma once

#include "core/joblist/joblistmodel.h"
#include "core/run/rowwork.h"

#include <QDateTime>
#include <QHash>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The rows of a run and the one place each moves on: every move sets the row's step (what the
// scheduler counts) and what its row in the job list shows, together, so the two never part.
//
//   Waiting -> Resolving -> Resolved -> [WaitingForMedia ->] Downloading -> Downloaded -> Converting -> Finished
//   Resolving -> Waiting           (resolved alone, or waiting out YouTube's limit)
//   Resolving -> WaitingForTools -> Waiting, after a tools update
//   any step  -> Finished          (the row's end, kept until it is shown; or dropped)
//
// The list shows "Downloading..." from the resolver to the first count of bytes, the counts, then
// "Converting..." and the ending; a row waiting out YouTube's limit shows the wait, and its own
// status again when the wait ends.
class RowLifecycle {
public:
    using Rows = std::vector<std::unique_ptr<RowWork>>;

    explicit RowLifecycle(JobListModel& jobs);
    ~RowLifecycle();

    // Told each time a row reaches Finished with an ending (not when it is dropped).
    void setEndListener(std::function<void(RowWork&)> listener) { m_endListener = std::move(listener); }

    // The run's rows, in the order they joined; a row found by its job.
    const Rows& rows() const { return m_rows; }
    RowWork* row(quint64 jobId) const { return m_byJob.value(jobId); }
    int finishedCount() const { return count(RowStep::Finished); }
    // How many rows are at the step now.
    int count(RowStep step) const { return m_counts[static_cast<size_t>(step)]; }
    std::vector<RowStep> steps() const;
    // The first row whose ending is not shown yet; nullptr when every one is.
    RowWork* firstUnshown();

    // A new run's rows, waiting, in this order.
    void begin(const QList<quint64>& jobIds);
    // The rows of these jobs (ended ones) show "Ready..." again and join the run at its end.
    void join(const QList<quint64>& jobIds);
    // Every row goes, its tools ended.
    void clear();
    // Shown "Ready..." again before joining a run.
    void showReady(quint64 jobId);

    void takeForResolving(RowWork& row);
    void resolved(RowWork& row);
    // Back to wait for the resolver, showing what it showed.
    void waitAgain(RowWork& row);
    void waitForToolsUpdate(RowWork& row);
    // Back to wait, showing the wait for YouTube's limit until `until`.
    void waitOutRateLimit(RowWork& row, const QDateTime& until);
    // A row waiting for the resolver shows the wait for YouTube's limit, or (until invalid) its
    // own status again.
    void showRateLimitWait(RowWork& row, const QDateTime& until);
    void waitForMedia(RowWork& row);
    void startDownloading(RowWork& row);
    void countBytes(RowWork& row, qint64 received, qint64 totalSize);
    void downloaded(RowWork& row);
    // Shown converting as the settings are read, before the transcoder is set up.
    void showConverting(RowWork& row);
    void startConverting(RowWork& row);
    // The row's seconds (progressValue of progressMaximum).
    void countSeconds(RowWork& row);
    // The row ended: its tools end, its folder goes, its ending waits to be shown.
    void finish(RowWork& row, const RowStage& end);
    void showEnd(RowWork& row);
    // The row ends without an ending: taken off the list, or stopped before it started (it keeps
    // its own status then).
    void drop(RowWork& row);

private:
    std::unique_ptr<RowWork> madeFor(quint64 jobId) const;
    void show(const RowWork& row, const RowStage& stage);
    void leave(RowWork& row);
    void moveTo(RowWork& row, RowStep step);
    void recount();

    JobListModel& m_jobs;
    Rows m_rows;
    QHash<quint64, RowWork*> m_byJob;
    std::array<int, static_cast<size_t>(RowStep::Finished) + 1> m_counts {};
    // Every row before it has its ending shown.
    size_t m_firstUnshown = 0;
    std::function<void(RowWork&)> m_endListener;
};
