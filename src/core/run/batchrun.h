#pragma once

#include "core/joblist/joblistmodel.h"
#include "core/resolve/resolvedmedia.h"
#include "core/resolve/resolverpacer.h"
#include "core/run/resolverrecovery.h"
#include "core/run/rowlifecycle.h"
#include "core/run/rowsteps.h"
#include "core/run/runphase.h"
#include "core/run/runreport.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class BatchRunSettings;
class PageResolver;
class QEventLoopLocker;
class RowToolFactory;
class RunEnding;
class ToolsUpkeep;
struct AppServices;

// What "Convert" starts: the rows of the job list, each turned into an audio file in the output
// folder. A row's steps: the address test, the resolver (the media address and what the tags
// say), the download into the run's private temporary folder with the cover beside it, the
// conversion (see RowSteps). The steps of different rows overlap: one resolver run answers for
// several rows ahead, the next rows download while earlier ones convert, and up to the
// settings' number of rows convert at once (see runscheduling.h). With one at a time, rows
// still finish one by one in list order (see RunReport). Every step is asynchronous; a stop
// request ends every step in flight, marks each row that had started "Stopped", leaves the rows
// that had not as they are, and ends the run. When the run ends the temporary folder goes, the
// application's end-of-run actions follow (RunEnding), then finished() is emitted.
//
// Rows are followed by their job id, so a row removed from the list while it is being prepared
// is dropped (its tools ended, its files deleted) instead of writing into another row. Each row
// moves through its steps in RowLifecycle, the one place its stage changes; ResolverRecovery
// takes the rows the resolver lets down.
//
// core/tools/ knows the tools (where they are, which version, which options it takes) and
// installs and updates them; core/run/ runs them for a row, through the RowToolFactory
// seam so the scheduling can be tried with stand-ins.
//
// While a run is active the application does not quit, so a window closed in the middle of a
// run ends the program only once the run has unwound.
class BatchRun final : public QObject {
    Q_OBJECT
public:
    BatchRun(AppServices& services, JobListModel& jobs, BatchRunSettings& settings, QObject* parent = nullptr);
    ~BatchRun() override;

    // Test seams: where the private temporary folder is made (the system's temporary folder by
    // default), the download's stall limit, and what makes the rows' tools (the installed ones by
    // default; the scheduler's tests drive stand-ins).
    void setTempBaseFolder(const QString& folder);
    void setStallTimeout(int milliseconds);
    void setRowTools(RowToolFactory& tools);
    // Who keeps the YouTube tools current (see ResolverRecovery).
    void setToolsMaintenance(ToolsUpkeep* maintenance);
    // How long the run waits when YouTube limits requests (5, 15 and 30 minutes), shortened by
    // tests.
    void setRateLimitWaits(const QList<std::chrono::milliseconds>& waits);
    // What follows the end of the rows, before finished(); nothing by default.
    void setRunEnding(RunEnding* ending) { m_ending = ending; }

    using Tally = RunTally;
    Tally tally() const { return m_report.tally(); }

    // From start() until finished() has been emitted, unwinding after a stop included.
    bool isActive() const { return m_phase != RunPhase::Idle; }
    // Starts a run over the rows the list has now. Ignored while a run is active.
    void start();
    // Puts the rows of these jobs (failed or stopped ones, say) back to "Ready..." in their
    // places and converts them: in a run of their own when none is active, at the end of the
    // active one otherwise. Rows the active run still works on, and a run that is stopping or
    // ending, take nothing. False when no row was taken.
    bool retry(const QList<quint64>& jobIds);
    // Stop, Exit or the close command.
    void requestStop();

Q_SIGNALS:
    // Where the progress bar stands. One at a time: the first unfinished row's bytes while it
    // downloads, seconds while it converts (maximum 0 when nothing is known). Several at once:
    // rows finished out of rows.
    void progressChanged(qint64 value, qint64 maximum);
    // These jobs' rows are now in the run: all of them at its start, retried ones later.
    void rowsJoined(const QList<quint64>& jobIds);
    // What the run says about its pace beside the progress bar: that a long run will be paced,
    // or that it waits out YouTube's rate limit. Empty: nothing to say.
    void noticeChanged(const QString& text);
    void finished();

private:
    void startRows(const QList<quint64>& jobIds);
    void schedule();
    void advance();
    void dropRemovedRows();
    void stopEveryRow();
    void startNextSteps();
    void startResolver();
    QStringList takePagesToResolve(int batchSize);
    bool endsBeforeResolving(RowWork& row);
    void launchResolver(std::unique_ptr<PageResolver> resolver, const QStringList& pages);
    void mediaResolved(const QString& pageAddress, const ResolvedMedia& media);
    void rowEnded(RowWork& row);
    void endRun();
    void runEnded();

    AppServices& m_services;
    JobListModel& m_jobs;
    BatchRunSettings& m_settings;
    RunEnding* m_ending = nullptr;
    QString m_tempBaseFolder;
    RunPhase m_phase = RunPhase::Idle;
    int m_conversionsAtOnce = 1;
    // The rows (and their tools) go before the steps' temporary folder they worked in: the
    // destructor ends them first.
    RowLifecycle m_rows;
    RunReport m_report;
    ResolverRecovery m_recovery;
    RowSteps m_steps;
    std::unique_ptr<QEventLoopLocker> m_keepApplication;
    std::unique_ptr<PageResolver> m_resolver;
    int m_pagesInResolverRun = 0;
    ResolverPacer m_pacer;
    QString m_pacingNotice;
    bool m_advanceScheduled = false;
};
