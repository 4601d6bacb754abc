#include "core/run/rowsteps.h"

#include "core/history/convertedbefore.h"
#include "core/history/outputname.h"
#include "core/language/textlookup.h"
#include "core/platform/filehelpers.h"
#include "core/platform/runtempfolder.h"
#include "core/run/installedrowtools.h"
#include "core/run/resolverrecovery.h"
#include "core/run/rowlifecycle.h"
#include "core/run/rowoutcome.h"
#include "core/run/runreport.h"
#include "core/services/appservices.h"
#include "core/settings/batchrunsettings.h"
#include "core/transcode/transcodercommand.h"
#include "core/transcode/transcoderlog.h"

#include <QDateTime>
#include <QDir>

namespace {

// Some addresses may only be fetched from a given moment on: how long the first request waits
// for it (at most 5 minutes, in case the clock is off).
qint64 millisecondsUntilAvailable(const ResolvedMedia& media)
{
    if (media.availableAt <= 0)
        return 0;
    return qBound(qint64(0), media.availableAt * 1000 - QDateTime::currentMSecsSinceEpoch(), qint64(5) * 60 * 1000);
}

} // namespace

RowSteps::RowSteps(RowLifecycle& rows, RunReport& report, ResolverRecovery& recovery, const RunPhase& phase,
    AppServices& services, BatchRunSettings& settings, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_report(report)
    , m_recovery(recovery)
    , m_phase(phase)
    , m_services(services)
    , m_settings(settings)
    , m_installedTools(std::make_unique<InstalledRowTools>(services, settings))
    , m_tools(m_installedTools.get())
{
}

RowSteps::~RowSteps() = default;

void RowSteps::setStallTimeout(int milliseconds)
{
    m_installedTools->setStallTimeout(milliseconds);
}

void RowSteps::begin(const QString& tempBase)
{
    m_outputNames.clear();
    // The last run's records are written before this run reads the history.
    m_convertedBefore.reset();
    m_convertedBefore = std::make_unique<ConvertedBefore>();
    connect(m_convertedBefore.get(), &ConvertedBefore::ready, this, &RowSteps::rowMoved);
    m_tempFolder = std::make_unique<RunTempFolder>(tempBase);
}

void RowSteps::end()
{
    m_tempFolder.reset();
}

bool RowSteps::historyReady() const
{
    return !m_settings.skipConvertedBefore() || m_convertedBefore->isReady();
}

QString RowSteps::convertedBefore(const RowWork& row) const
{
    if (!m_settings.skipConvertedBefore())
        return {};
    return m_convertedBefore->earlierFile(
        row.pageAddress, m_settings.encoderSettings().formatIndex, m_settings.outputFolder());
}

void RowSteps::startDownload(RowWork& row)
{
    // Made when the row needs it, not for every row at the run's start: a list can be long.
    row.baseName = outputBaseName(row.title);
    row.folder = std::make_unique<RunTempFolder>(m_tempFolder->path());
    // What the media is (its container, its codec) is known only once the transcoder reads it:
    // until then it has a neutral name.
    row.mediaPath = row.folder->filePath(row.baseName + QStringLiteral(".part"));
    const qint64 wait = millisecondsUntilAvailable(row.media);
    if (wait > 0)
        m_rows.waitForMedia(row);
    else
        m_rows.startDownloading(row);
    row.download = m_tools->makeMediaFetcher();
    listenToDownload(row);
    startCover(row);
    if (wait > 0) {
        row.mediaWait = std::make_unique<QTimer>();
        row.mediaWait->setSingleShot(true);
        connect(row.mediaWait.get(), &QTimer::timeout, &row, [this, &row] { startFetching(row); });
        row.mediaWait->start(static_cast<int>(wait));
        return;
    }
    startFetching(row);
}

void RowSteps::listenToDownload(RowWork& row)
{
    connect(row.download.get(), &MediaFetcher::progressChanged, &row, [this, &row](qint64 position, qint64 maximum) {
        m_parallelDownloads.noteReceived(
            m_rows.count(RowStep::Downloading) + m_rows.count(RowStep::WaitingForMedia), position - row.progressValue);
        row.progressValue = position;
        row.progressMaximum = maximum;
        m_report.showProgress(row);
    });
    connect(row.download.get(), &MediaFetcher::bytesCounted, &row,
        [this, &row](qint64 received, qint64 totalSize) { m_rows.countBytes(row, received, totalSize); });
    connect(row.download.get(), &MediaFetcher::finished, &row,
        [this, &row](bool ok, const QString& failure) { downloadFinished(row, ok, failure); });
    connect(row.download.get(), &MediaFetcher::addressRefused, &row,
        [this, &row] { m_recovery.resolveAgain(row, *m_tools, m_tempFolder->path()); });
}

// The cover comes in beside the media; a row whose conversion starts first waits for it only
// when it tags the file.
void RowSteps::startCover(RowWork& row)
{
    const bool hasThumbnail = row.media.trackFields && row.media.trackFields->thumbnail.isValid();
    if (!hasThumbnail || !m_settings.encoderSettings().embedCover)
        return;
    row.cover = m_tools->makeCoverFetcher();
    connect(row.cover.get(), &CoverFetcher::finished, &row, [&row](const QByteArray& jpeg) {
        row.cover.release()->deleteLater();
        if (row.conversion)
            row.conversion->setCover(jpeg);
        else
            row.coverJpeg = jpeg;
    });
    row.cover->start(row.media.trackFields->thumbnail, row.folder->path());
}

void RowSteps::startFetching(RowWork& row)
{
    if (row.step() == RowStep::WaitingForMedia)
        m_rows.startDownloading(row);
    row.mediaWait.reset();
    row.download->start(QUrl(row.media.address), row.media.headers, row.mediaPath);
}

void RowSteps::downloadFinished(RowWork& row, bool ok, const QString& failure)
{
    row.download.release()->deleteLater();
    if (m_phase == RunPhase::Stopping) {
        m_rows.finish(row, RowStage::stopped());
    } else if (!ok) {
        m_rows.finish(
            row, RowStage::failed(RowStage::Failure::CannotDownload, failure.isEmpty() ? row.pendingDetail : failure));
    } else {
        m_rows.downloaded(row);
        Q_EMIT rowMoved();
    }
}

void RowSteps::startConversion(RowWork& row)
{
    row.progressValue = 0;
    row.progressMaximum = 0;
    m_report.showProgress(row);
    m_rows.showConverting(row);
    const EncoderSettings encoder = m_settings.encoderSettings();
    row.formatIndex = encoder.formatIndex;
    const QString folder = m_settings.outputFolder();
    const QString extension = outputExtension(encoder.formatIndex);
    // What a program that died while writing here left behind is no one's file but ours.
    PartialOutput::removeAbandoned(folder);
    row.partialOutput = std::make_shared<PartialOutput>(folder, extension);
    if (!row.partialOutput->isValid()) {
        m_rows.finish(row, RowStage::failed(RowStage::Failure::TranscodeFailed, {}, row.partialOutput->errorString()));
        return;
    }
    row.outputPath = m_outputNames.claim(folder, row.baseName, extension);
    m_rows.startConverting(row);
    row.conversion = std::make_unique<RowConversion>(*m_tools,
        RowConversionPlan { encoder, row.mediaPath, transcodeLogPath(*row.folder),
            row.folder->filePath(QStringLiteral("loudness_output.txt")), row.track },
        row.partialOutput);
    if (row.cover)
        row.conversion->expectCover();
    else
        row.conversion->setCover(row.coverJpeg);
    listenToConversion(row);
    row.conversion->start();
}

void RowSteps::listenToConversion(RowWork& row)
{
    connect(row.conversion.get(), &RowConversion::durationKnown, &row, [this, &row](int seconds) {
        row.progressMaximum = seconds;
        showConversionProgress(row);
    });
    connect(row.conversion.get(), &RowConversion::progress, &row, [this, &row](int seconds) {
        row.progressValue = seconds;
        showConversionProgress(row);
    });
    connect(row.conversion.get(), &RowConversion::finished, &row,
        [this, &row](const QString& transcodeError, const QString& taggingFailure) {
            conversionFinished(row, transcodeError, taggingFailure);
        });
}

// The row's seconds in the list, and on the bar when it is the row the bar follows.
void RowSteps::showConversionProgress(RowWork& row)
{
    m_rows.countSeconds(row);
    m_report.showProgress(row);
}

void RowSteps::conversionFinished(RowWork& row, const QString& transcodeError, const QString& taggingFailure)
{
    row.conversion.release()->deleteLater();
    RowStage outcome
        = decideRowOutcome(m_phase == RunPhase::Stopping, transcodeError, fileSize64(row.partialOutput->path()));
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
    if (outcome.kind != RowStage::Kind::Completed) {
        m_outputNames.release(row.outputPath);
    } else {
        outcome.file = row.outputPath;
        m_convertedBefore->record(row.pageAddress, row.formatIndex, row.outputPath);
    }
    m_rows.finish(row, outcome);
}

void RowSteps::stop(RowWork& row)
{
    switch (row.step()) {
    case RowStep::Resolved:
    case RowStep::WaitingForTools:
    // Still waiting for the moment the address may be fetched: nothing has started.
    case RowStep::WaitingForMedia:
    case RowStep::Downloaded:
        m_rows.finish(row, RowStage::stopped());
        break;
    case RowStep::Downloading:
        if (row.reresolver) {
            row.reresolver->disconnect(&row);
            row.reresolver.reset();
        }
        row.download->stop();
        break;
    case RowStep::Converting:
        row.conversion->stop();
        break;
    case RowStep::Waiting:
        // Not started, or sent back to wait out YouTube's limit: it keeps its own status.
        m_rows.drop(row);
        break;
    case RowStep::Resolving: // ends with the resolver
    case RowStep::Finished:
        break;
    }
}
