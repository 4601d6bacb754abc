#include "core/conversion/batchrun.h"

#include "core/conversion/batchrunsettings.h"
#include "core/conversion/completionsound.h"
#include "core/conversion/mediaresolver.h"
#include "core/conversion/outputname.h"
#include "core/conversion/tools.h"
#include "core/conversion/transcodercommand.h"
#include "core/conversion/transcoderlog.h"
#include "core/conversion/transcoderrun.h"
#include "core/joblist/joblistmodel.h"
#include "core/platform/addresses.h"
#include "core/platform/filehelpers.h"
#include "core/platform/patternmatch.h"
#include "core/platform/power.h"
#include "core/platform/runtempfolder.h"
#include "core/services/appservices.h"

#include <QEventLoopLocker>
#include <QFileInfo>

namespace {

QString completionSoundPath(const AppPaths& paths)
{
    return paths.dataPath(QStringLiteral("sound/music-box-big-daddy.wav"));
}

} // namespace

BatchRun::BatchRun(
    AppServices& services, JobListModel& jobs, BatchRunSettings& settings, CompletionSound& sound, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_jobs(jobs)
    , m_settings(settings)
    , m_sound(&sound)
    , m_download(m_network)
{
    connect(&m_download, &MediaDownload::progressChanged, this, &BatchRun::progressChanged);
    connect(&m_download, &MediaDownload::statusTextChanged, this,
        [this](const QString& text) { m_jobs.setStatus(m_row, text); });
    connect(&m_download, &MediaDownload::finished, this, &BatchRun::downloadFinished);
    // A program of ours that died in the middle of a run (killed, crashed, logged out) could not
    // remove its temporary folder: this start does.
    RunTempFolder::removeAbandoned(m_tempBaseFolder);
}

BatchRun::~BatchRun()
{
    // A run cut short by the end of the program: its tools end now without reporting back, and
    // the half-written output (a file of ours, never one under a final name) goes with its
    // member, the temporary folder with its own.
    if (m_transcoder)
        m_transcoder->disconnect(this);
    if (m_resolver)
        m_resolver->disconnect(this);
    m_download.disconnect(this);
    m_transcoder.reset();
    m_resolver.reset();
    m_partialOutput.reset();
}

void BatchRun::setTempBaseFolder(const QString& folder)
{
    m_tempBaseFolder = folder;
    RunTempFolder::removeAbandoned(m_tempBaseFolder);
}

void BatchRun::setStallTimeout(int milliseconds)
{
    m_download.setStallTimeout(milliseconds);
}

void BatchRun::setCompletionSound(CompletionSound& sound)
{
    m_sound = &sound;
}

void BatchRun::start()
{
    if (m_step != Step::Idle)
        return;
    m_stopRequested = false;
    m_row = 0;
    m_rowCount = m_jobs.rowCount();
    m_outputNames.clear();
    m_tempFolder = std::make_unique<RunTempFolder>(m_tempBaseFolder);
    m_keepApplication = std::make_unique<QEventLoopLocker>();
    scheduleNextRow();
}

void BatchRun::requestStop()
{
    m_stopRequested = true;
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
    m_step = Step::BetweenRows;
    QMetaObject::invokeMethod(this, &BatchRun::startRow, Qt::QueuedConnection);
}

void BatchRun::startRow()
{
    m_resolver.reset();
    m_transcoder.reset();
    m_partialOutput.reset();
    m_mediaPath.clear();
    if (m_stopRequested || m_row >= m_rowCount || m_row >= m_jobs.rowCount()) {
        endRun();
        return;
    }
    const JobListModel::Job job = m_jobs.job(m_row);
    m_jobs.setDetail(m_row, {});
    setStatus(RunStatus::Downloading);
    m_progressMaximum = 0;
    Q_EMIT progressChanged(0, 0);
    if (!matchesPattern(job.url, Addresses::serviceDomainLabel())) {
        endRow(RunStatus::WebsiteNotSupported);
        return;
    }
    if (!m_tempFolder->isValid()) {
        endRow(RunStatus::CannotDownload, QStringLiteral("Cannot create a temporary folder"));
        return;
    }
    m_baseName = outputBaseName(job.title);
    m_step = Step::Resolving;
    // The resolver works in the private folder, so anything it writes goes with the folder.
    m_resolver = std::make_unique<MediaResolver>(findResolver(m_services.paths), m_tempFolder->path());
    connect(m_resolver.get(), &MediaResolver::finished, this, &BatchRun::mediaResolved);
    m_resolver->start(job.url);
}

void BatchRun::mediaResolved(const ResolvedMedia& media)
{
    if (m_stopRequested) {
        endRow(RunStatus::Stopped);
        return;
    }
    if (!media.ok) {
        endRow(RunStatus::CannotDownload, media.errorLine);
        return;
    }
    m_mediaPath = m_tempFolder->filePath(m_baseName + QStringLiteral(".flv"));
    forceDeleteFile(m_mediaPath);
    m_step = Step::Downloading;
    m_download.start(QUrl(media.address), media.headers, m_mediaPath);
}

void BatchRun::downloadFinished(bool ok, const QString& failure)
{
    if (m_stopRequested) {
        endRow(RunStatus::Stopped);
        return;
    }
    if (!ok) {
        endRow(RunStatus::CannotDownload, failure);
        return;
    }
    m_progressMaximum = 0;
    Q_EMIT progressChanged(0, 0);
    setStatus(RunStatus::Converting);
    const EncoderSettings encoder = m_settings.encoderSettings();
    const QString folder = m_settings.outputFolder();
    const QString extension = outputExtension(encoder.formatIndex);
    // What a program that died while writing here left behind is no one's file but ours.
    PartialOutput::removeAbandoned(folder);
    m_partialOutput = std::make_unique<PartialOutput>(folder, extension);
    if (!m_partialOutput->isValid()) {
        endRow(RunStatus::TranscodeFailed, {}, m_partialOutput->errorString());
        return;
    }
    m_outputPath = m_outputNames.claim(folder, m_baseName, extension);
    const QString logPath = transcodeLogPath(*m_tempFolder);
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
    m_transcoder->start(transcoderArguments(encoder, m_mediaPath, m_partialOutput->path()));
}

void BatchRun::transcoderFinished(const QString& transcodeError)
{
    RunStatus outcome = decideRowOutcome(m_stopRequested, transcodeError, fileSize64(m_partialOutput->path()));
    QString error = transcodeError;
    if (outcome == RunStatus::Completed && !m_partialOutput->commit(m_outputPath)) {
        outcome = RunStatus::TranscodeFailed;
        error = m_partialOutput->errorString();
    }
    // Only what this row made goes: its own partial file, never a file under the final name.
    m_partialOutput.reset();
    if (outcome != RunStatus::Completed)
        m_outputNames.release(m_outputPath);
    endRow(outcome, {}, error);
}

void BatchRun::endRow(RunStatus status, const QString& detail, const QString& transcodeError)
{
    if (!m_mediaPath.isEmpty())
        forceDeleteFile(m_mediaPath);
    setStatus(status, transcodeError);
    if (!detail.isEmpty())
        m_jobs.setDetail(m_row, detail);
    Q_EMIT progressChanged(0, m_progressMaximum);
    ++m_row;
    scheduleNextRow();
}

void BatchRun::endRun()
{
    m_step = Step::Ending;
    m_tempFolder.reset();
    if (m_settings.powerOffWhenDone())
        m_services.power.powerOff();
    const QString sound = completionSoundPath(m_services.paths);
    if (m_settings.playSoundWhenDone() && QFileInfo::exists(sound)) {
        connect(m_sound, &CompletionSound::finished, this, &BatchRun::runEnded, Qt::SingleShotConnection);
        m_sound->play(sound);
        return;
    }
    runEnded();
}

void BatchRun::runEnded()
{
    m_step = Step::Idle;
    m_keepApplication.reset();
    Q_EMIT finished();
}

void BatchRun::setStatus(RunStatus status, const QString& transcodeError)
{
    m_jobs.setStatus(m_row, runStatusText(m_services.texts, status, transcodeError));
}
