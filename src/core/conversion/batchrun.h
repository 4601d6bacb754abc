#pragma once

#include "core/conversion/mediadownload.h"
#include "core/conversion/runstatus.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class BatchRunSettings;
class CompletionSound;
class JobListModel;
class MediaResolver;
class QEventLoopLocker;
class RunTempFolder;
class ToolsMaintenance;
class TranscoderRun;
struct AppServices;
struct ResolvedMedia;

// What "Convert" starts: the rows of the job list, one after the other, each turned into an
// audio file in the output folder. A row's steps: the address test, the resolver (the media
// address), the download into the run's private temporary folder, the transcoder. Every step is
// asynchronous; a stop request ends the step in flight, marks its row "Stopped" and ends the
// run. When the run ends the temporary folder goes, the computer is powered off and the
// completion sound played as the settings say, then finished() is emitted.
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
    // default), the download's stall limit, the completion sound.
    void setTempBaseFolder(const QString& folder);
    void setStallTimeout(int milliseconds);
    void setCompletionSound(CompletionSound& sound);
    // Who keeps the YouTube tools current: when a row fails in a way that means the resolver is
    // out of date, an update is started (at most every 30 minutes) and the row is tried once more
    // after a new copy was installed. Without it, such a row just fails.
    void setToolsMaintenance(ToolsMaintenance* maintenance);

    // From start() until finished() has been emitted, unwinding after a stop included.
    bool isActive() const { return m_step != Step::Idle; }
    // Starts a run over the rows the list has now. Ignored while a run is active.
    void start();
    // Stop, Exit or the close command: the step in flight ends, its row becomes "Stopped", the
    // rows after it are left as they are, and the run ends.
    void requestStop();

Q_SIGNALS:
    // Where the progress bar stands: bytes while downloading, seconds while transcoding;
    // maximum 0 when nothing is known.
    void progressChanged(qint64 value, qint64 maximum);
    void finished();

private:
    enum class Step { Idle, BetweenRows, Resolving, WaitingForTools, WaitingForMedia, Downloading, Transcoding, Ending };

    void scheduleNextRow();
    void startRow();
    void mediaResolved(const ResolvedMedia& media);
    bool retryAfterToolsUpdate(const ResolvedMedia& media, const QString& detail);
    void startDownload(const ResolvedMedia& media);
    void resolveAgain();
    // The resolver, in the run's private folder so anything it writes goes with the folder.
    void startResolver(const QString& pageAddress);
    void downloadFinished(bool ok, const QString& failure);
    void transcoderFinished(const QString& transcodeError);
    void endRow(RunStatus status, const QString& detail = {}, const QString& transcodeError = {});
    void endRun();
    void runEnded();
    void setStatus(RunStatus status, const QString& transcodeError = {});

    AppServices& m_services;
    JobListModel& m_jobs;
    BatchRunSettings& m_settings;
    CompletionSound* m_sound;
    QNetworkAccessManager m_network;
    QString m_tempBaseFolder;
    // Declared before the tools: the tools go first, then the folder they worked in.
    std::unique_ptr<RunTempFolder> m_tempFolder;
    std::unique_ptr<QEventLoopLocker> m_keepApplication;
    MediaDownload m_download;
    std::unique_ptr<MediaResolver> m_resolver;
    std::unique_ptr<TranscoderRun> m_transcoder;

    ToolsMaintenance* m_toolsMaintenance = nullptr;
    QMetaObject::Connection m_toolsWait;
    // Until the address the resolver gave may be fetched (its available_at).
    QTimer* m_mediaWait = nullptr;
    bool m_rowRetried = false;
    // The download's address was refused: the resolver is asked once more for the same row.
    bool m_reresolving = false;
    QString m_pendingDetail;

    Step m_step = Step::Idle;
    bool m_stopRequested = false;
    int m_row = 0;
    int m_rowCount = 0;
    qint64 m_progressMaximum = 0;
    QString m_baseName;
    QString m_mediaPath;
    QString m_outputPath;
};
