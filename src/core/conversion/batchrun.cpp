/*
 * Runs the job list's rows one after another and records each row's status, detail and progress in
 * the list. Every row goes through the same chain: address test, resolver, an optional wait until
 * the address may be fetched, download into the run's temporary folder, then the transcoder.
 * m_step names the step in flight; requestStop uses it to pick what to cut short, and every later
 * callback checks m_stopRequested before going on. Each row ends in endRow, which queues startRow
 * for the next row. endRun removes the folder, powers off and plays the sound as the settings say;
 * runEnded then emits finished.
 */
#include "core/conversion/batchrun.h"

#include "core/platform/addresses.h"
#include "core/services/appservices.h"
#include "core/joblist/joblistmodel.h"
#include "core/conversion/batchrunsettings.h"
#include "core/conversion/completionsound.h"
#include "core/conversion/mediaresolver.h"
#include "core/conversion/resolvererror.h"
#include "core/conversion/outputname.h"
#include "core/conversion/tools.h"
#include "core/conversion/transcodercommand.h"
#include "core/conversion/transcoderlog.h"
#include "core/conversion/transcoderrun.h"
#include "core/platform/filehelpers.h"
#include "core/platform/patternmatch.h"
#include "core/platform/power.h"
#include "core/platform/runtempfolder.h"
#include "core/tools/toolsmaintenance.h"

#include <QDateTime>
#include <QEventLoopLocker>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// endRun plays this file only when it exists in the data folder, so a missing file just skips the
// sound.
QString completionSoundPath(const AppPaths& paths)
{
    return paths.dataPath(QStringLiteral("sound/music-box-big-daddy.wav"));
}

} // namespace

// m_download is handed m_network, which is declared before it and is therefore already built here.
BatchRun::BatchRun(AppServices& services, JobListModel& jobs, BatchRunSettings& settings, CompletionSound& sound,
                   QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_jobs(jobs)
    , m_settings(settings)
    , m_sound(&sound)
    , m_download(m_network)
{
    connect(&m_download, &MediaDownload::progressChanged, this, &BatchRun::progressChanged);
    // Status lines go to whatever row m_row names when they arrive, which is always the row being
    // downloaded.
    connect(&m_download, &MediaDownload::statusTextChanged, this,
            [this](const QString& text) { m_jobs.setStatus(m_row, text); });
    connect(&m_download, &MediaDownload::finished, this, &BatchRun::downloadFinished);
    connect(&m_download, &MediaDownload::addressRefused, this, &BatchRun::resolveAgain);
    m_download.setWaitForNewAddressOn403(true);
}

// The disconnects come first so that tools stopping during their own destruction cannot call back
// into endRow or mediaResolved on an object that is being destroyed.
BatchRun::~BatchRun()
{
    // A run cut short by the end of the program: its tools end now without reporting back, and
    // a half-written output does not stay behind. The temporary folder goes with its member.
    if (m_transcoder)
        m_transcoder->disconnect(this);
    if (m_resolver)
        m_resolver->disconnect(this);
    m_download.disconnect(this);
    m_transcoder.reset();
    m_resolver.reset();
    if (m_step == Step::Transcoding)
        forceDeleteFile(m_outputPath);
}

void BatchRun::setTempBaseFolder(const QString& folder)
{
    m_tempBaseFolder = folder;
}

void BatchRun::setStallTimeout(int milliseconds)
{
    m_download.setStallTimeout(milliseconds);
}

void BatchRun::setCompletionSound(CompletionSound& sound)
{
    m_sound = &sound;
}

void BatchRun::setToolsMaintenance(ToolsMaintenance* maintenance)
{
    m_toolsMaintenance = maintenance;
}

void BatchRun::start()
{
    // A second Convert while a run is active, or while the last one is still unwinding, is
    // ignored.
    if (m_step != Step::Idle)
        return;
    m_stopRequested = false;
    m_row = 0;
    // The row count is fixed here, so rows added during the run are not converted; startRow also
    // checks the live count in case rows were removed.
    m_rowCount = m_jobs.rowCount();
    // One folder per run; whether it could be made is checked at each row, so a failure marks rows
    // rather than stopping the run.
    m_tempFolder = std::make_unique<RunTempFolder>(m_tempBaseFolder);
    // The application cannot quit while this locker exists; runEnded releases it.
    m_keepApplication = std::make_unique<QEventLoopLocker>();
    scheduleNextRow();
}

void BatchRun::requestStop()
{
    m_stopRequested = true;
    // A running tool is only told to stop: its finished signal then sees m_stopRequested and ends
    // the row as Stopped. The two waits have no tool to report back, so their row end is queued
    // here. Setting BetweenRows first makes a second request fall through to the no-op cases and
    // not queue another endRow.
    switch (m_step) {
    case Step::Resolving:
        m_resolver->stop();
        break;
    case Step::Downloading:
        m_download.stop();
        break;
    case Step::Transcoding:
        m_transcoder->stop();
        break;
    case Step::WaitingForMedia:
        m_mediaWait->stop();
        m_step = Step::BetweenRows;
        QMetaObject::invokeMethod(this, [this] { endRow(RunStatus::Stopped); }, Qt::QueuedConnection);
        break;
    case Step::WaitingForTools:
        // The update goes on by itself; the row no longer waits for it.
        QObject::disconnect(m_toolsWait);
        m_step = Step::BetweenRows;
        QMetaObject::invokeMethod(this, [this] { endRow(RunStatus::Stopped); }, Qt::QueuedConnection);
        break;
    // Nothing is in flight; the flag alone makes the next startRow end the run.
    case Step::Idle:
    case Step::BetweenRows:
    case Step::Ending:
        break;
    }
}

// Rows follow each other through the event loop, so a long list never deepens the stack and
// no tool is destroyed while it is still reporting.
void BatchRun::scheduleNextRow()
{
    // BetweenRows lets a stop in this gap only set the flag, which startRow then reads.
    m_step = Step::BetweenRows;
    QMetaObject::invokeMethod(this, &BatchRun::startRow, Qt::QueuedConnection);
}

void BatchRun::startRow()
{
    // The previous row's tools are destroyed here, from the event loop, and not inside their own
    // finished signal.
    m_resolver.reset();
    m_transcoder.reset();
    m_mediaPath.clear();
    // The run ends on a stop, after the last row, or when the list has shrunk below m_row.
    if (m_stopRequested || m_row >= m_rowCount || m_row >= m_jobs.rowCount()) {
        endRun();
        return;
    }
    const JobListModel::Job job = m_jobs.job(m_row);
    m_jobs.setDetail(m_row, {});
    setStatus(RunStatus::Downloading);
    m_progressMaximum = 0;
    // A maximum of 0 tells the bar that nothing is known yet.
    Q_EMIT progressChanged(0, 0);
    // A row whose address does not match the service's pattern ends at once, before any tool is
    // started.
    if (!matchesPattern(job.url, Addresses::serviceDomainLabel())) {
        endRow(RunStatus::WebsiteNotSupported);
        return;
    }
    if (!m_tempFolder->isValid()) {
        endRow(RunStatus::CannotDownload, QStringLiteral("Cannot create a temporary folder"));
        return;
    }
    // The same base name is used for the downloaded media file and the output file.
    m_baseName = outputBaseName(job.title);
    m_step = Step::Resolving;
    // The resolver works in the private folder, so anything it writes goes with the folder.
    startResolver(job.url);
}

void BatchRun::startResolver(const QString& pageAddress)
{
    m_resolver = std::make_unique<MediaResolver>(findResolver(m_services.paths), m_tempFolder->path());
    m_resolver->setToolsFolder(m_services.paths.toolsFolder());
    // The cache sits outside the run's temporary folder, so it outlives each run.
    m_resolver->setCacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                               + QStringLiteral("/yt-dlp"));
    connect(m_resolver.get(), &MediaResolver::finished, this, &BatchRun::mediaResolved);
    m_resolver->start(pageAddress);
}

void BatchRun::mediaResolved(const ResolvedMedia& media)
{
    // This answer belongs to a download that is waiting for a new address. On failure the
    // resolver's line is kept in m_pendingDetail, because stopping the download reaches
    // downloadFinished, which uses it when the download gives no failure text.
    if (m_reresolving) {
        // The download waits for the new address; without one it ends, and its end ends the row.
        m_reresolving = false;
        m_step = Step::Downloading;
        if (!m_stopRequested && media.ok) {
            m_download.resume(QUrl(media.address), media.headers);
        } else {
            m_pendingDetail = media.errorLine;
            m_download.stop();
        }
        return;
    }
    if (m_stopRequested) {
        endRow(RunStatus::Stopped);
        return;
    }
    if (!media.ok) {
        // A plain message for the tooltip, with the resolver's own line below it for the details.
        const QString message = resolverErrorMessage(media.error, m_services.texts);
        // With message "X" and errorLine "ERROR: y" the detail is "X", a blank line, then "ERROR:
        // y"; when either part is empty only the other one is used.
        const QString detail = message.isEmpty() ? media.errorLine
            : media.errorLine.isEmpty()           ? message
                                                  : message + QStringLiteral("\n\n") + media.errorLine;
        // When an update is started the row waits for it in WaitingForTools; otherwise it fails
        // now with the detail.
        if (!retryAfterToolsUpdate(media, detail))
            endRow(RunStatus::CannotDownload, detail);
        return;
    }
    // Some addresses may only be fetched from a given moment on; the first request waits for it
    // (at most 5 minutes, in case the clock is off).
    const qint64 wait = qBound(qint64(0), media.availableAt * 1000 - QDateTime::currentMSecsSinceEpoch(),
                               qint64(5) * 60 * 1000);
    if (media.availableAt > 0 && wait > 0) {
        m_step = Step::WaitingForMedia;
        // The timer is made once and reused. The old connection is dropped so that only the
        // current row's media starts when it fires.
        if (!m_mediaWait) {
            m_mediaWait = new QTimer(this);
            m_mediaWait->setSingleShot(true);
        }
        m_mediaWait->disconnect(this);
        // The media is captured by value, because the answer passed in does not outlive this call.
        connect(m_mediaWait, &QTimer::timeout, this, [this, media] { startDownload(media); });
        m_mediaWait->start(static_cast<int>(wait));
        return;
    }
    startDownload(media);
}

void BatchRun::startDownload(const ResolvedMedia& media)
{
    // forceDeleteFile clears a file left by an earlier attempt at the same row, which uses the
    // same base name.
    m_mediaPath = m_tempFolder->filePath(m_baseName + QStringLiteral(".flv"));
    forceDeleteFile(m_mediaPath);
    m_step = Step::Downloading;
    m_download.start(QUrl(media.address), media.headers, m_mediaPath);
}

bool BatchRun::retryAfterToolsUpdate(const ResolvedMedia& media, const QString& detail)
{
    // Retried only once per row, only with maintenance set, only for errors that mean the tools
    // are out of date, and only when an update was actually started.
    if (m_rowRetried || m_toolsMaintenance == nullptr || !meansToolsOutOfDate(media.error)
        || !m_toolsMaintenance->updateAfterFailure())
        return false;
    m_rowRetried = true;
    m_step = Step::WaitingForTools;
    // The connection is kept so that either the handler itself or requestStop can cut it, making
    // it fire at most once.
    m_toolsWait = connect(m_toolsMaintenance, &ToolsMaintenance::updateFinished, this,
                          [this, detail](const ToolUpdateResult& result) {
                              QObject::disconnect(m_toolsWait);
                              if (m_stopRequested)
                                  endRow(RunStatus::Stopped);
                              else if (result.outcome == ToolUpdateResult::Outcome::Installed)
                                  scheduleNextRow(); // the same row, with the new copy
                              else
                                  endRow(RunStatus::CannotDownload, detail);
                          });
    return true;
}

void BatchRun::resolveAgain()
{
    // A refusal that comes after a stop, or outside the download step, stops the download, and the
    // download's end then closes the row.
    if (m_step != Step::Downloading || m_stopRequested) {
        m_download.stop();
        return;
    }
    const JobListModel::Job job = m_jobs.job(m_row);
    m_reresolving = true;
    // Resolving lets requestStop reach the new resolver, and m_reresolving sends its answer to the
    // download.
    m_step = Step::Resolving;
    startResolver(job.url);
}

void BatchRun::downloadFinished(bool ok, const QString& failure)
{
    if (m_stopRequested) {
        endRow(RunStatus::Stopped);
        return;
    }
    if (!ok) {
        // When the download gives no failure text, a failed re-resolve's line stands in for it.
        endRow(RunStatus::CannotDownload, failure.isEmpty() ? m_pendingDetail : failure);
        return;
    }
    // The bar is emptied again; the transcoder supplies the new maximum in seconds once it knows
    // the duration.
    m_progressMaximum = 0;
    Q_EMIT progressChanged(0, 0);
    setStatus(RunStatus::Converting);
    const EncoderSettings encoder = m_settings.encoderSettings();
    // The folder text is joined to the name with no separator added here. For example, "/music/",
    // "song" and "mp3" give "/music/song.mp3".
    m_outputPath = QFileInfo(m_settings.outputFolder() + m_baseName + u'.' + outputExtension(encoder.formatIndex))
                       .absoluteFilePath();
    const QString logPath = transcodeLogPath(*m_tempFolder);
    // This removes a log left by an earlier row at the same path before the transcoder writes its
    // own.
    forceDeleteFile(logPath);
    m_step = Step::Transcoding;
    m_transcoder = std::make_unique<TranscoderRun>(findTranscoder(m_services.paths), logPath);
    connect(m_transcoder.get(), &TranscoderRun::durationKnown, this, [this](int seconds) {
        m_progressMaximum = seconds;
        Q_EMIT progressChanged(0, seconds);
    });
    connect(m_transcoder.get(), &TranscoderRun::progress, this,
            [this](int seconds) { Q_EMIT progressChanged(seconds, m_progressMaximum); });
    connect(m_transcoder.get(), &TranscoderRun::finished, this, &BatchRun::transcoderFinished);
    m_transcoder->start(transcoderArguments(encoder, m_mediaPath, m_outputPath));
}

void BatchRun::transcoderFinished(const QString& transcodeError)
{
    // The outcome comes from the stop flag, the transcoder's error text and the output's size. Any
    // outcome other than Completed deletes the output, so no partial file stays in the output
    // folder.
    const RunStatus outcome = decideRowOutcome(m_stopRequested, transcodeError, fileSize64(m_outputPath));
    if (outcome != RunStatus::Completed)
        forceDeleteFile(m_outputPath);
    endRow(outcome, {}, transcodeError);
}

void BatchRun::endRow(RunStatus status, const QString& detail, const QString& transcodeError)
{
    // The per-row flags are reset here, so the next row and a retried row start clean.
    m_rowRetried = false;
    m_reresolving = false;
    m_pendingDetail.clear();
    if (!m_mediaPath.isEmpty())
        forceDeleteFile(m_mediaPath);
    setStatus(status, transcodeError);
    if (!detail.isEmpty())
        m_jobs.setDetail(m_row, detail);
    // The bar is shown empty against the last known maximum.
    Q_EMIT progressChanged(0, m_progressMaximum);
    ++m_row;
    scheduleNextRow();
}

void BatchRun::endRun()
{
    m_step = Step::Ending;
    // The folder goes before the power-off and the sound, so it is not left behind when the
    // computer shuts down.
    m_tempFolder.reset();
    if (m_settings.powerOffWhenDone())
        m_services.power.powerOff();
    const QString sound = completionSoundPath(m_services.paths);
    if (m_settings.playSoundWhenDone() && QFileInfo::exists(sound)) {
        // The single-shot connection makes runEnded follow only this sound. Until it ends the run
        // stays in Ending, and isActive remains true.
        connect(m_sound, &CompletionSound::finished, this, &BatchRun::runEnded, Qt::SingleShotConnection);
        m_sound->play(sound);
        return;
    }
    runEnded();
}

void BatchRun::runEnded()
{
    // Idle is set before finished is emitted, so a slot connected to finished can call start
    // again.
    m_step = Step::Idle;
    m_keepApplication.reset();
    Q_EMIT finished();
}

void BatchRun::setStatus(RunStatus status, const QString& transcodeError)
{
    m_jobs.setStatus(m_row, runStatusText(m_services.texts, status, transcodeError));
}
