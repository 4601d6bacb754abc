#include "core/run/batchrun.h"

#include "core/history/convertedbefore.h"
#include "core/history/outputname.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/rowstagetext.h"
#include "core/language/textlookup.h"
#include "core/platform/addresses.h"
#include "core/platform/filehelpers.h"
#include "core/platform/patternmatch.h"
#include "core/platform/power.h"
#include "core/platform/runtempfolder.h"
#include "core/resolve/resolvererror.h"
#include "core/run/completionsound.h"
#include "core/run/installedrowtools.h"
#include "core/run/rowwork.h"
#include "core/run/runstatus.h"
#include "core/services/appservices.h"
#include "core/settings/batchrunsettings.h"
#include "core/tools/toolsupkeep.h"
#include "core/transcode/transcodercommand.h"
#include "core/transcode/transcoderlog.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoopLocker>
#include <QFileInfo>

#include <algorithm>

namespace {

QString completionSoundPath(const AppPaths& paths)
{
    return paths.dataPath(QStringLiteral("sound/music-box-big-daddy.wav"));
}

using Stage = RowWork::Stage;

// Deletes the row's unfinished output; when the folder keeps it, what the row's tooltip says.
QString discardPartial(PartialOutput& partial, const TextLookup& texts)
{
    const QString path = QDir::toNativeSeparators(partial.path());
    if (partial.discard())
        return {};
    return withPlaceholder(texts.text(QStringLiteral("sPartialLeft"),
                               QStringLiteral("The unfinished file %S could not be deleted:")),
               path)
        + u' ' + partial.errorString();
}

} // namespace

BatchRun::BatchRun(
    AppServices& services, JobListModel& jobs, BatchRunSettings& settings, CompletionSound& sound, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_jobs(jobs)
    , m_settings(settings)
    , m_sound(&sound)
    , m_installedTools(std::make_unique<InstalledRowTools>(services, settings))
    , m_tools(m_installedTools.get())
{
    // A program of ours that died in the middle of a run (killed, crashed, logged out) could not
    // remove its temporary folder: this start does.
    RunTempFolder::removeAbandoned(m_tempBaseFolder);
    // A row taken off the list ends its tools now, not when another row next moves on.
    connect(&m_jobs, &JobListModel::rowsRemoved, this, &BatchRun::schedule);
    connect(&m_jobs, &JobListModel::modelReset, this, &BatchRun::schedule);
    connect(&m_pacer, &ResolverPacer::mayStartAgain, this, &BatchRun::schedule);
    connect(&m_rateLimitWait, &RateLimitWait::ended, this, &BatchRun::rateLimitWaitEnded);
}

BatchRun::~BatchRun()
{
    // A run cut short by the end of the program: its tools end now without reporting back, and
    // the half-written outputs (files of ours, never one under a final name) go with the rows,
    // the temporary folder with its member.
    if (m_resolver)
        m_resolver->disconnect(this);
    m_resolver.reset();
    for (const std::unique_ptr<RowWork>& row : m_rows)
        endTools(*row);
    m_rows.clear();
}

void BatchRun::setTempBaseFolder(const QString& folder)
{
    m_tempBaseFolder = folder;
    RunTempFolder::removeAbandoned(m_tempBaseFolder);
}

void BatchRun::setStallTimeout(int milliseconds)
{
    m_installedTools->setStallTimeout(milliseconds);
}

void BatchRun::setRowTools(RowToolFactory& tools)
{
    m_tools = &tools;
}

void BatchRun::setCompletionSound(CompletionSound& sound)
{
    m_sound = &sound;
}

void BatchRun::setToolsMaintenance(ToolsUpkeep* maintenance)
{
    disconnect(m_toolsUpdateConnection);
    m_toolsMaintenance = maintenance;
    // One connection for the object's life, not one per waiting row: the rows waiting are looked
    // for when an update ends, so one that ends after its run (or after its rows went) finds none.
    if (maintenance != nullptr)
        m_toolsUpdateConnection
            = connect(maintenance, &ToolsUpkeep::updateFinished, this, &BatchRun::toolsUpdateFinished);
}

void BatchRun::setRateLimitWaits(const QList<std::chrono::milliseconds>& waits)
{
    m_rateLimitWait.setWaits(waits);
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
    if (m_active && (m_ending || m_stopRequested))
        return false;
    QList<quint64> ready;
    for (const quint64 id : jobIds) {
        const int index = m_jobs.rowOfJob(id);
        if (index < 0 || (m_active && rowOfJob(id) != nullptr && rowOfJob(id)->stage != Stage::Finished))
            continue;
        m_jobs.setStage(index, RowStage::ready());
        ready.append(id);
    }
    if (ready.isEmpty())
        return false;
    if (!m_active) {
        startRows(ready);
        return true;
    }
    // Joining rows go after the ones already in the run: the rows before them keep their order.
    for (const quint64 id : ready) {
        if (const RowWork* earlier = rowOfJob(id)) {
            // Its first end no longer counts: the retry's does.
            if (earlier->end)
                m_tally.count(*earlier->end, -1);
            m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [id](const auto& row) { return row->jobId == id; }));
        }
        m_rows.push_back(makeRowWork(m_jobs.job(m_jobs.rowOfJob(id))));
    }
    m_rowsFinished = static_cast<int>(std::count_if(
        m_rows.cbegin(), m_rows.cend(), [](const auto& row) { return row->stage == Stage::Finished; }));
    Q_EMIT rowsJoined(ready);
    schedule();
    return true;
}

std::unique_ptr<RowWork> BatchRun::makeRowWork(const JobListModel::Job& job)
{
    auto row = std::make_unique<RowWork>();
    row->jobId = job.id;
    row->pageAddress = job.url;
    row->title = job.title;
    row->baseName = outputBaseName(job.title);
    row->stageBeforeRun = job.stage;
    // The one place the row's own knowledge reaches its tags, the album and track number a
    // playlist row takes from its list among it.
    row->video = VideoDescription { job.title, {}, job.url, job.listTitle, job.listPosition };
    return row;
}

void BatchRun::startRows(const QList<quint64>& jobIds)
{
    if (m_active)
        return;
    m_active = true;
    m_ending = false;
    m_stopRequested = false;
    m_rowsFinished = 0;
    m_tally = {};
    m_outputNames.clear();
    m_conversionsAtOnce = std::clamp(m_settings.conversionsAtOnce(), 1, maximumConversionsAtOnce);
    m_rows.clear();
    for (const quint64 id : jobIds)
        m_rows.push_back(makeRowWork(m_jobs.job(m_jobs.rowOfJob(id))));
    m_convertedBefore = std::make_unique<ConvertedBefore>();
    const bool withCookies = m_settings.cookieSource().isSet();
    m_pacer.begin(static_cast<int>(m_rows.size()), withCookies);
    m_pacingNotice = pacingNotice(static_cast<int>(m_rows.size()), withCookies, m_services.texts);
    if (!m_pacingNotice.isEmpty())
        Q_EMIT noticeChanged(m_pacingNotice);
    m_tempFolder = std::make_unique<RunTempFolder>(m_tempBaseFolder);
    m_keepApplication = std::make_unique<QEventLoopLocker>();
    Q_EMIT rowsJoined(jobIds);
    schedule();
}

void BatchRun::requestStop()
{
    if (!m_active || m_ending)
        return;
    m_stopRequested = true;
    schedule();
}

void BatchRun::requestStopForTermination()
{
    m_terminationRequested = true;
    requestStop();
}

// Every change of a row leads here through the event loop, so no tool is destroyed while it is
// still reporting, and a long list never deepens the stack.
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
    if (!m_active || m_ending)
        return;
    dropRemovedRows();
    showEndsInListOrder();
    if (m_stopRequested)
        stopEveryRow();
    else
        startNextSteps();
    endRunWhenAllShown();
}

void BatchRun::dropRemovedRows()
{
    for (const std::unique_ptr<RowWork>& row : m_rows)
        dropIfRemoved(*row);
}

// With several at once every end is shown as it comes (see endRow); one at a time, only the
// ends of the rows before the first unfinished one.
void BatchRun::showEndsInListOrder()
{
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (row->stage != Stage::Finished)
            break;
        if (!row->endShown)
            showEnd(*row);
    }
}

void BatchRun::stopEveryRow()
{
    m_pacer.stop();
    m_rateLimitWait.stop();
    if (m_resolver)
        m_resolver->stop();
    for (const std::unique_ptr<RowWork>& row : m_rows)
        stopRow(*row);
}

void BatchRun::startNextSteps()
{
    startConversions();
    StageCounts counts = countStages();
    // Usually one download at a time: a media file comes in far faster than it converts. More
    // side by side where the measured rates say one connection leaves the line under-used.
    const int downloadsAtOnce = m_parallelDownloads.downloadsAtOnce();
    while (counts.downloading < downloadsAtOnce
        && counts.preparedAheadOfNextDownload < m_conversionsAtOnce + downloadsAtOnce) {
        RowWork* next = nextToDownload();
        if (next == nullptr)
            break;
        startDownload(*next);
        counts = countStages();
    }
    // The resolver keeps a few rows ready ahead of the conversions (a download started just now
    // moved a row from preparing to prepared: the sum stands).
    if (!m_resolver && counts.preparing + counts.prepared < 2 * m_conversionsAtOnce + 2)
        startResolver();
}

// Rows whose media is in take the free transcoders in list order; one at a time, only the
// first unfinished row may.
void BatchRun::startConversions()
{
    int freeConversions = m_conversionsAtOnce - countStages().converting;
    bool earlierUnfinished = false;
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (freeConversions <= 0)
            return;
        if (row->stage == Stage::Downloaded && !(oneAtATime() && earlierUnfinished)) {
            startConversion(*row);
            --freeConversions;
        }
        earlierUnfinished = earlierUnfinished || row->stage != Stage::Finished;
    }
}

BatchRun::StageCounts BatchRun::countStages() const
{
    StageCounts counts;
    bool resolvedSeen = false;
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        const Stage stage = row->stage;
        const bool prepared = stage == Stage::Downloading || stage == Stage::Downloaded;
        counts.converting += stage == Stage::Converting ? 1 : 0;
        counts.downloading += stage == Stage::Downloading ? 1 : 0;
        counts.prepared += prepared ? 1 : 0;
        counts.preparing += stage == Stage::Resolving || stage == Stage::Resolved ? 1 : 0;
        resolvedSeen = resolvedSeen || stage == Stage::Resolved;
        counts.preparedAheadOfNextDownload += prepared && !resolvedSeen ? 1 : 0;
    }
    return counts;
}

RowWork* BatchRun::nextToDownload() const
{
    const auto found = std::find_if(
        m_rows.cbegin(), m_rows.cend(), [](const auto& row) { return row->stage == Stage::Resolved; });
    return found != m_rows.cend() ? found->get() : nullptr;
}

void BatchRun::endRunWhenAllShown()
{
    const bool allShown = std::all_of(m_rows.cbegin(), m_rows.cend(), [](const auto& row) { return row->endShown; });
    if (allShown && !m_resolver)
        endRun();
}

void BatchRun::startResolver()
{
    if (m_rateLimitWait.isWaiting() || !m_pacer.mayStartNow())
        return;
    std::unique_ptr<PageResolver> resolver = m_tools->makeResolver(m_tempFolder->path());
    const QStringList pages = takePagesToResolve(m_pacer.pagesForNextRun(resolverBatchSize(*resolver)));
    if (pages.isEmpty())
        return;
    m_pacer.pagesAsked(static_cast<int>(pages.size()));
    launchResolver(std::move(resolver), pages);
}

// The first run asks for just enough rows to start converting soon; later runs ask for as many
// as one run takes, so the resolver's start-up is paid as seldom as possible. Media addresses
// stay valid for hours: resolving a few minutes ahead is safe.
int BatchRun::resolverBatchSize(const PageResolver& resolver) const
{
    const bool first
        = std::all_of(m_rows.cbegin(), m_rows.cend(), [](const auto& row) { return row->stage == Stage::Waiting; });
    return first ? std::min(resolver.pagesPerRun(), m_conversionsAtOnce + 1) : resolver.pagesPerRun();
}

// The next waiting rows, up to batchSize, are shown as downloading and handed to the resolver;
// one that cannot be (another site's address, no temporary folder) ends at once.
QStringList BatchRun::takePagesToResolve(int batchSize)
{
    QStringList pages;
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (row->stage != Stage::Waiting)
            continue;
        // A row whose shared run broke down is resolved on its own.
        if (pages.size() >= batchSize || (row->resolveAlone && !pages.isEmpty()))
            break;
        RowWork& work = *row;
        if (endIfConvertedBefore(work))
            continue;
        setStage(work, RowStage::resolving());
        if (!matchesPattern(work.pageAddress, Addresses::serviceDomainLabel())) {
            endRow(work, RowStage::failed(RowStage::Failure::WebsiteNotSupported));
            continue;
        }
        if (!m_tempFolder->isValid()) {
            endRow(work,
                RowStage::failed(
                    RowStage::Failure::CannotDownload, QStringLiteral("Cannot create a temporary folder")));
            continue;
        }
        work.stage = Stage::Resolving;
        pages.append(work.pageAddress);
        if (work.resolveAlone)
            break;
    }
    return pages;
}

// With the setting on, a row whose file is still where an earlier conversion to this format and
// folder put it ends at once: nothing is fetched, and the file is left as it is.
bool BatchRun::endIfConvertedBefore(RowWork& row)
{
    if (!m_settings.skipConvertedBefore())
        return false;
    const QString earlierFile = m_convertedBefore->earlierFile(
        row.pageAddress, m_settings.encoderSettings().formatIndex, m_settings.outputFolder());
    if (earlierFile.isEmpty())
        return false;
    endRow(row, RowStage::convertedBefore(QDir::toNativeSeparators(earlierFile)));
    return true;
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

RowWork* BatchRun::rowOfJob(quint64 jobId) const
{
    const auto found
        = std::find_if(m_rows.cbegin(), m_rows.cend(), [jobId](const auto& row) { return row->jobId == jobId; });
    return found != m_rows.cend() ? found->get() : nullptr;
}

void BatchRun::mediaResolved(const QString& pageAddress, const ResolvedMedia& media)
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
        [&pageAddress](const auto& row) { return row->stage == Stage::Resolving && row->pageAddress == pageAddress; });
    if (found == m_rows.end())
        return;
    RowWork& row = **found;
    if (m_stopRequested)
        endRow(row, RowStage::stopped());
    else if (!media.ok)
        resolutionFailed(row, media);
    else {
        m_rateLimitWait.pageResolved();
        row.media = media;
        row.track = media.trackFields ? trackInfoFor(*media.trackFields, row.video) : plainTrackInfo(row.video);
        row.stage = Stage::Resolved;
        schedule();
    }
}

void BatchRun::resolutionFailed(RowWork& row, const ResolvedMedia& media)
{
    // A plain message for the tooltip, with the resolver's own line below it for the details
    // (unless it is about reading the cookies: it names the browser profile's folder).
    const QString message
        = resolverErrorMessage(media.error, m_services.texts, cookieSourceName(m_settings.cookieSource()));
    const QString line = resolverLineMayBeShown(media.error) ? media.errorLine : QString();
    const QString detail = message.isEmpty() ? line
        : line.isEmpty()                     ? message
                                             : message + QStringLiteral("\n\n") + line;
    if (media.runBrokeDown && m_pagesInResolverRun > 1 && !row.resolveAlone) {
        row.resolveAlone = true;
        row.stage = Stage::Waiting;
        schedule();
        return;
    }
    if (media.error == ResolverError::RateLimited) {
        if (waitOutRateLimit(row))
            return;
        // Every wait has been waited and the limit still holds: the rows left would meet it too.
        endRow(row, RowStage::failed(RowStage::Failure::CannotDownload, detail));
        failRowsNotResolved(message);
        return;
    }
    if (!retryAfterToolsUpdate(row, media, detail))
        endRow(row, RowStage::failed(RowStage::Failure::CannotDownload, detail));
}

// YouTube limits requests: the row goes back to wait with those the resolver has not reached,
// and no resolver run starts until the wait is over. Rows on their way finish meanwhile.
bool BatchRun::waitOutRateLimit(RowWork& row)
{
    const bool waitingAlready = m_rateLimitWait.isWaiting();
    if (!m_rateLimitWait.begin())
        return false;
    row.stage = Stage::Waiting;
    if (!waitingAlready)
        showRateLimitWait();
    else {
        row.showsRateLimitWait = true;
        setStage(row, rateLimitWaitStage());
    }
    return true;
}

RowStage BatchRun::rateLimitWaitStage() const
{
    return RowStage::waitingForRateLimit(m_rateLimitWait.waitsUntil());
}

void BatchRun::showRateLimitWait()
{
    const RowStage waiting = rateLimitWaitStage();
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (row->stage != Stage::Waiting)
            continue;
        row->showsRateLimitWait = true;
        setStage(*row, waiting);
    }
    // The notice beside the progress bar says what the rows say.
    Q_EMIT noticeChanged(rowStageText(waiting, m_services.texts));
}

void BatchRun::rateLimitWaitEnded()
{
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (row->stage == Stage::Waiting && row->showsRateLimitWait) {
            row->showsRateLimitWait = false;
            setStage(*row, row->stageBeforeRun);
        }
    }
    Q_EMIT noticeChanged(m_pacingNotice);
    schedule();
}

void BatchRun::failRowsNotResolved(const QString& detail)
{
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (row->stage == Stage::Waiting)
            endRow(*row, RowStage::failed(RowStage::Failure::CannotDownload, detail));
    }
}

bool BatchRun::retryAfterToolsUpdate(RowWork& row, const ResolvedMedia& media, const QString& detail)
{
    if (row.retriedAfterToolsUpdate || m_toolsMaintenance == nullptr || !meansToolsOutOfDate(media.error))
        return false;
    // An update already running (for an earlier row, the check at start or the menu command)
    // brings the new copy for this row too.
    if (!m_toolsMaintenance->isUpdating() && !m_toolsMaintenance->updateAfterFailure())
        return false;
    row.retriedAfterToolsUpdate = true;
    row.stage = Stage::WaitingForTools;
    row.pendingDetail = detail;
    setStage(row, RowStage::waitingForToolsUpdate());
    return true;
}

// Every row of this run waiting for the update is tried once more with the new copy, or fails
// with its own reason when there is none.
void BatchRun::toolsUpdateFinished(const ToolUpdateResult& result)
{
    for (const std::unique_ptr<RowWork>& row : m_rows) {
        if (row->stage != Stage::WaitingForTools)
            continue;
        if (result.outcome == ToolUpdateResult::Outcome::Installed) {
            row->stage = Stage::Waiting;
            schedule();
        } else {
            endRow(*row, RowStage::failed(RowStage::Failure::CannotDownload, row->pendingDetail));
        }
    }
}

void BatchRun::startDownload(RowWork& row)
{
    row.folder = std::make_unique<RunTempFolder>(m_tempFolder->path());
    row.mediaPath = row.folder->filePath(row.baseName + QStringLiteral(".flv"));
    row.stage = Stage::Downloading;
    setStage(row, RowStage::downloading());
    row.download = m_tools->makeDownload();
    const quint64 id = row.jobId;
    connect(row.download.get(), &MediaFetcher::progressChanged, this, [this, id](qint64 position, qint64 maximum) {
        RowWork& work = *rowOfJob(id);
        m_parallelDownloads.noteReceived(countStages().downloading, position - work.progressValue);
        work.progressValue = position;
        work.progressMaximum = maximum;
        showProgress(work);
    });
    connect(row.download.get(), &MediaFetcher::bytesCounted, this, [this, id](qint64 received, qint64 totalSize) {
        setStage(*rowOfJob(id), RowStage::downloading(RowProgress { received, totalSize }));
    });
    connect(row.download.get(), &MediaFetcher::finished, this,
        [this, id](bool ok, const QString& failure) { downloadFinished(*rowOfJob(id), ok, failure); });
    connect(row.download.get(), &MediaFetcher::addressRefused, this, [this, id] { resolveAgain(*rowOfJob(id)); });
    startCover(row);
    // Some addresses may only be fetched from a given moment on; the first request waits for it
    // (at most 5 minutes, in case the clock is off).
    const qint64 wait
        = qBound(qint64(0), row.media.availableAt * 1000 - QDateTime::currentMSecsSinceEpoch(), qint64(5) * 60 * 1000);
    if (row.media.availableAt > 0 && wait > 0) {
        row.mediaWait = std::make_unique<QTimer>();
        row.mediaWait->setSingleShot(true);
        connect(row.mediaWait.get(), &QTimer::timeout, this, [this, id] { startFetching(*rowOfJob(id)); });
        row.mediaWait->start(static_cast<int>(wait));
        return;
    }
    startFetching(row);
}

// The cover comes in beside the media; a row whose conversion starts first waits for it only
// when it tags the file.
void BatchRun::startCover(RowWork& row)
{
    const bool hasThumbnail = row.media.trackFields && row.media.trackFields->thumbnail.isValid();
    if (!hasThumbnail || !m_settings.encoderSettings().embedCover)
        return;
    row.cover = m_tools->makeCoverFetcher();
    const quint64 id = row.jobId;
    connect(row.cover.get(), &CoverFetcher::finished, this, [this, id](const QByteArray& jpeg) {
        RowWork& work = *rowOfJob(id);
        work.cover.release()->deleteLater();
        if (work.conversion)
            work.conversion->setCover(jpeg);
        else
            work.coverJpeg = jpeg;
    });
    row.cover->start(row.media.trackFields->thumbnail, row.folder->path());
}

void BatchRun::startFetching(RowWork& row)
{
    row.mediaWait.reset();
    row.download->start(QUrl(row.media.address), row.media.headers, row.mediaPath);
}

// The address was refused in the middle of the download: the resolver is asked for a fresh one
// and the download goes on from the same byte; without one it ends, and so does the row.
void BatchRun::resolveAgain(RowWork& row)
{
    if (m_stopRequested || row.reresolver) {
        row.download->stop();
        return;
    }
    row.reresolver = m_tools->makeResolver(m_tempFolder->path());
    const quint64 id = row.jobId;
    connect(row.reresolver.get(), &PageResolver::resolved, this,
        [this, id](const QString&, const ResolvedMedia& media) {
            RowWork& work = *rowOfJob(id);
            if (!m_stopRequested && media.ok) {
                work.download->resume(QUrl(media.address), media.headers);
            } else {
                work.pendingDetail = media.errorLine;
                work.download->stop();
            }
        });
    connect(row.reresolver.get(), &PageResolver::finished, this,
        [this, id] { rowOfJob(id)->reresolver.release()->deleteLater(); });
    row.reresolver->start({ row.pageAddress });
}

void BatchRun::downloadFinished(RowWork& row, bool ok, const QString& failure)
{
    row.download.release()->deleteLater();
    if (m_stopRequested)
        endRow(row, RowStage::stopped());
    else if (!ok)
        endRow(
            row, RowStage::failed(RowStage::Failure::CannotDownload, failure.isEmpty() ? row.pendingDetail : failure));
    else {
        row.stage = Stage::Downloaded;
        schedule();
    }
}

// The settings in force are read now, when the row reaches the transcoder.
void BatchRun::startConversion(RowWork& row)
{
    row.progressValue = 0;
    row.progressMaximum = 0;
    showProgress(row);
    setStage(row, RowStage::converting());
    const EncoderSettings encoder = m_settings.encoderSettings();
    row.formatIndex = encoder.formatIndex;
    const QString folder = m_settings.outputFolder();
    const QString extension = outputExtension(encoder.formatIndex);
    // What a program that died while writing here left behind is no one's file but ours.
    PartialOutput::removeAbandoned(folder);
    row.partialOutput = std::make_shared<PartialOutput>(folder, extension);
    if (!row.partialOutput->isValid()) {
        endRow(row, RowStage::failed(RowStage::Failure::TranscodeFailed, {}, row.partialOutput->errorString()));
        return;
    }
    row.outputPath = m_outputNames.claim(folder, row.baseName, extension);
    row.stage = Stage::Converting;
    row.conversion = std::make_unique<RowConversion>(*m_tools,
        RowConversionPlan { encoder, row.mediaPath, transcodeLogPath(*row.folder),
            row.folder->filePath(QStringLiteral("loudness_output.txt")), row.track },
        row.partialOutput);
    if (row.cover)
        row.conversion->expectCover();
    else
        row.conversion->setCover(row.coverJpeg);
    const quint64 id = row.jobId;
    connect(row.conversion.get(), &RowConversion::durationKnown, this, [this, id](int seconds) {
        RowWork& work = *rowOfJob(id);
        work.progressMaximum = seconds;
        showConversionProgress(work);
    });
    connect(row.conversion.get(), &RowConversion::progress, this, [this, id](int seconds) {
        RowWork& work = *rowOfJob(id);
        work.progressValue = seconds;
        showConversionProgress(work);
    });
    connect(row.conversion.get(), &RowConversion::finished, this,
        [this, id](const QString& transcodeError, const QString& taggingFailure) {
            conversionFinished(*rowOfJob(id), transcodeError, taggingFailure);
        });
    row.conversion->start();
}

void BatchRun::conversionFinished(RowWork& row, const QString& transcodeError, const QString& taggingFailure)
{
    row.conversion.release()->deleteLater();
    RowStage outcome = decideRowOutcome(m_stopRequested, transcodeError, fileSize64(row.partialOutput->path()));
    const bool converted = outcome.kind == RowStage::Kind::Completed;
    if (converted && !taggingFailure.isEmpty())
        outcome = RowStage::failed(RowStage::Failure::TranscodeFailed, taggingFailure,
            m_services.texts.text(QStringLiteral("sTagsFailed"),
                QStringLiteral("Cannot write the title, artist and cover into the file")));
    else if (converted && !row.partialOutput->commit(row.outputPath))
        outcome = RowStage::failed(RowStage::Failure::TranscodeFailed, {}, row.partialOutput->errorString());
    // Only what this row made goes: its own partial file, never a file under the final name. One
    // the folder no longer lets us delete is named, so the user can remove it.
    const QString leftBehind = discardPartial(*row.partialOutput, m_services.texts);
    if (!leftBehind.isEmpty())
        outcome.details = outcome.details.isEmpty() ? leftBehind : outcome.details + u'\n' + leftBehind;
    row.partialOutput.reset();
    if (outcome.kind != RowStage::Kind::Completed)
        m_outputNames.release(row.outputPath);
    else {
        outcome.file = row.outputPath;
        m_convertedBefore->record(row.pageAddress, row.formatIndex, row.outputPath);
    }
    endRow(row, outcome);
}

void BatchRun::endRow(RowWork& row, const RowStage& end)
{
    // Whatever still works for the row ends with it: the resolver asked for a new address among
    // them, whose answer would otherwise reach a download that is gone. The tools go before the
    // folder they work in.
    endTools(row);
    row.folder.reset();
    row.stage = Stage::Finished;
    row.end = end;
    ++m_rowsFinished;
    m_tally.count(end, 1);
    if (!oneAtATime()) {
        showEnd(row);
        Q_EMIT progressChanged(m_rowsFinished, static_cast<qint64>(m_rows.size()));
    }
    schedule();
}

void BatchRun::showEnd(RowWork& row)
{
    row.endShown = true;
    if (!row.end)
        return;
    setStage(row, *row.end);
    if (!oneAtATime())
        return;
    Q_EMIT progressChanged(0, row.progressMaximum);
    // The bar moves on to the next row, which may be on its way already.
    const auto next = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const auto& work) { return !work->endShown; });
    if (next != m_rows.cend() && (*next)->stage != Stage::Finished)
        Q_EMIT progressChanged((*next)->progressValue, (*next)->progressMaximum);
}

void BatchRun::endTools(RowWork& row)
{
    for (QObject* tool : { static_cast<QObject*>(row.download.get()), static_cast<QObject*>(row.conversion.get()),
             static_cast<QObject*>(row.reresolver.get()), static_cast<QObject*>(row.mediaWait.get()),
             static_cast<QObject*>(row.cover.get()) }) {
        if (tool != nullptr)
            tool->disconnect(this);
    }
    row.download.reset();
    row.conversion.reset();
    row.cover.reset();
    row.reresolver.reset();
    row.mediaWait.reset();
}

// A row taken off the list is dropped: its tools end without reporting, what it made goes.
void BatchRun::dropIfRemoved(RowWork& row)
{
    if (row.stage == Stage::Finished || m_jobs.rowOfJob(row.jobId) >= 0)
        return;
    endTools(row);
    row.partialOutput.reset();
    row.folder.reset();
    row.stage = Stage::Finished;
    row.endShown = true;
    ++m_rowsFinished;
}

void BatchRun::stopRow(RowWork& row)
{
    switch (row.stage) {
    case Stage::Resolved:
    case Stage::Downloaded:
        endRow(row, RowStage::stopped());
        break;
    case Stage::WaitingForTools:
        endRow(row, RowStage::stopped());
        break;
    case Stage::Downloading:
        if (row.mediaWait) {
            // Still waiting for the moment the address may be fetched: nothing has started.
            row.mediaWait.reset();
            endRow(row, RowStage::stopped());
            break;
        }
        if (row.reresolver) {
            row.reresolver->disconnect(this);
            row.reresolver.reset();
        }
        row.download->stop();
        break;
    case Stage::Converting:
        row.conversion->stop();
        break;
    case Stage::Waiting:
        // Not started, or sent back to wait out YouTube's limit: it keeps its own status.
        if (row.showsRateLimitWait)
            setStage(row, row.stageBeforeRun);
        row.stage = Stage::Finished;
        row.endShown = true;
        ++m_rowsFinished;
        break;
    case Stage::Resolving: // ended with the resolver
    case Stage::Finished:
        break;
    }
}

// One at a time, the bar follows the first row that has not finished; several at once, it
// counts the rows finished (see endRow).
void BatchRun::showProgress(const RowWork& row)
{
    if (!oneAtATime())
        return;
    const auto head = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const auto& work) { return !work->endShown; });
    if (head != m_rows.cend() && head->get() == &row)
        Q_EMIT progressChanged(row.progressValue, row.progressMaximum);
}

void BatchRun::endRun()
{
    m_ending = true;
    m_pacer.stop();
    m_rateLimitWait.stop();
    Q_EMIT noticeChanged({});
    m_rows.clear();
    m_tempFolder.reset();
    if (m_settings.powerOffWhenDone() && !m_terminationRequested)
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
    m_active = false;
    m_ending = false;
    m_keepApplication.reset();
    Q_EMIT finished();
}

void BatchRun::showConversionProgress(const RowWork& row)
{
    setStage(row, RowStage::converting(RowProgress { row.progressValue, row.progressMaximum }));
    showProgress(row);
}

void BatchRun::setStage(const RowWork& row, const RowStage& stage)
{
    m_jobs.setStage(m_jobs.rowOfJob(row.jobId), stage);
}
