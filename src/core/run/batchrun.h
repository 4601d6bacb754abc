#pragma once

#include "core/download/paralleldownloads.h"
#include "core/history/outputfile.h"
#include "core/joblist/joblistmodel.h"
#include "core/resolve/ratelimitwait.h"
#include "core/resolve/resolvedmedia.h"
#include "core/resolve/resolverpacer.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class BatchRunSettings;
class CompletionSound;
class ConvertedBefore;
class InstalledRowTools;
class PageResolver;
class QEventLoopLocker;
class RowToolFactory;
class RunTempFolder;
class ToolsUpkeep;
struct AppServices;
struct RowStage;
struct RowWork;
struct ToolUpdateResult;

// What "Convert" starts: the rows of the job list, each turned into an audio file in the output
// folder. A row's steps: the address test, the resolver (the media address and what the tags
// say), the download into the run's private temporary folder with the cover beside it, the
// conversion (see RowConversion: loudness, transcoder, tags). The steps of different rows overlap: one
// resolver run answers for several rows ahead, the next rows download while earlier ones
// convert, and up to the settings' number of rows convert at once. With one at a time, rows
// still finish one by one in list order. Every step is asynchronous; a stop request ends every
// step in flight, marks each row that had started "Stopped", leaves the rows that had not as
// they are, and ends the run. When the run ends the temporary folder goes, the computer is
// powered off and the completion sound played as the settings say, then finished() is emitted.
//
// Rows are followed by their job id, so a row removed from the list while it is being prepared
// is dropped (its tools ended, its files deleted) instead of writing into another row.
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
    BatchRun(AppServices& services, JobListModel& jobs, BatchRunSettings& settings, CompletionSound& sound,
        QObject* parent = nullptr);
    ~BatchRun() override;

    // Test seams: where the private temporary folder is made (the system's temporary folder by
    // default), the download's stall limit, the completion sound, and what makes the rows'
    // tools (the installed ones by default; the scheduler's tests drive stand-ins).
    void setTempBaseFolder(const QString& folder);
    void setStallTimeout(int milliseconds);
    void setCompletionSound(CompletionSound& sound);
    void setRowTools(RowToolFactory& tools);
    // Who keeps the YouTube tools current: when a row fails in a way that means the resolver is
    // out of date, an update is started (at most every 30 minutes) and the row is tried once more
    // after a new copy was installed. Without it, such a row just fails.
    void setToolsMaintenance(ToolsUpkeep* maintenance);
    // How long the run waits when YouTube limits requests (5, 15 and 30 minutes), shortened by
    // tests.
    void setRateLimitWaits(const QList<std::chrono::milliseconds>& waits);

    // How the rows of the current or last run ended: files made, and rows that failed (a stopped
    // row, or one converted before, is neither).
    struct Tally {
        int made = 0;
        int failed = 0;

        // Counts a row's end (step 1), or takes it back (step -1) when the row is tried again.
        void count(const RowStage& end, int step)
        {
            if (end.kind == RowStage::Kind::Completed)
                made += step;
            else if (end.kind != RowStage::Kind::Stopped && end.kind != RowStage::Kind::ConvertedBefore)
                failed += step;
        }
    };
    Tally tally() const { return m_tally; }

    // From start() until finished() has been emitted, unwinding after a stop included.
    bool isActive() const { return m_active; }
    // Starts a run over the rows the list has now. Ignored while a run is active.
    void start();
    // Puts the rows of these jobs (failed or stopped ones, say) back to "Ready..." in their
    // places and converts them: in a run of their own when none is active, at the end of the
    // active one otherwise. Rows the active run still works on, and a run that is stopping or
    // ending, take nothing. False when no row was taken.
    bool retry(const QList<quint64>& jobIds);
    // Stop, Exit or the close command.
    void requestStop();
    // The system asks the program to end (a logout, a kill): a stop, after which no run powers
    // the computer off, whatever the settings say: the session is ending, not the user's work.
    void requestStopForTermination();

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
    // How many rows are at each step now: what the scheduling decides from.
    struct StageCounts {
        int converting = 0;
        // Media downloading or waiting for a transcoder.
        int prepared = 0;
        // Rows ahead of the first resolved one whose media is downloading or downloaded.
        int preparedAheadOfNextDownload = 0;
        // Rows with the resolver or resolved, not downloading yet.
        int preparing = 0;
        int downloading = 0;
    };

    void startRows(const QList<quint64>& jobIds);
    static std::unique_ptr<RowWork> makeRowWork(const JobListModel::Job& job);
    void schedule();
    void advance();
    void dropRemovedRows();
    void showEndsInListOrder();
    void stopEveryRow();
    void startNextSteps();
    void startConversions();
    StageCounts countStages() const;
    RowWork* nextToDownload() const;
    void endRunWhenAllShown();
    void startResolver();
    int resolverBatchSize(const PageResolver& resolver) const;
    QStringList takePagesToResolve(int batchSize);
    void launchResolver(std::unique_ptr<PageResolver> resolver, const QStringList& pages);
    RowWork* rowOfJob(quint64 jobId) const;
    void resolutionFailed(RowWork& row, const ResolvedMedia& media);
    bool waitOutRateLimit(RowWork& row);
    void showRateLimitWait();
    RowStage rateLimitWaitStage() const;
    void rateLimitWaitEnded();
    void failRowsNotResolved(const QString& detail);
    bool retryAfterToolsUpdate(RowWork& row, const ResolvedMedia& media, const QString& detail);
    void startCover(RowWork& row);
    void toolsUpdateFinished(const ToolUpdateResult& result);
    void startFetching(RowWork& row);
    void resolveAgain(RowWork& row);
    void mediaResolved(const QString& pageAddress, const ResolvedMedia& media);
    void startDownload(RowWork& row);
    void downloadFinished(RowWork& row, bool ok, const QString& failure);
    void startConversion(RowWork& row);
    void conversionFinished(RowWork& row, const QString& transcodeError, const QString& taggingFailure);
    bool endIfConvertedBefore(RowWork& row);
    void endRow(RowWork& row, const RowStage& end);
    void showEnd(RowWork& row);
    void dropIfRemoved(RowWork& row);
    // Ends the row's tools at once, without hearing from them again.
    void endTools(RowWork& row);
    void stopRow(RowWork& row);
    void showProgress(const RowWork& row);
    // The row's seconds in the list, and on the bar when it is the row the bar follows.
    void showConversionProgress(const RowWork& row);
    void endRun();
    void runEnded();
    void setStage(const RowWork& row, const RowStage& stage);
    bool oneAtATime() const { return m_conversionsAtOnce == 1; }

    AppServices& m_services;
    JobListModel& m_jobs;
    BatchRunSettings& m_settings;
    CompletionSound* m_sound;
    ToolsUpkeep* m_toolsMaintenance = nullptr;
    QMetaObject::Connection m_toolsUpdateConnection;
    QString m_tempBaseFolder;
    std::unique_ptr<InstalledRowTools> m_installedTools;
    RowToolFactory* m_tools;
    // Declared before the tools: the tools go first, then the folder they worked in.
    std::unique_ptr<RunTempFolder> m_tempFolder;
    std::unique_ptr<QEventLoopLocker> m_keepApplication;
    std::unique_ptr<PageResolver> m_resolver;
    std::vector<std::unique_ptr<RowWork>> m_rows;
    // What earlier conversions made, read when the run starts; each completed row adds to it.
    std::unique_ptr<ConvertedBefore> m_convertedBefore;
    RunOutputNames m_outputNames;
    ParallelDownloads m_parallelDownloads;
    ResolverPacer m_pacer;
    RateLimitWait m_rateLimitWait;
    QString m_pacingNotice;

    bool m_active = false;
    bool m_ending = false;
    bool m_stopRequested = false;
    bool m_terminationRequested = false;
    bool m_advanceScheduled = false;
    int m_conversionsAtOnce = 1;
    int m_rowsFinished = 0;
    int m_pagesInResolverRun = 0;
    Tally m_tally;
};
