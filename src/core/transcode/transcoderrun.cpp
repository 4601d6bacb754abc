/*
 * Runs the transcoder as a child process whose merged output is truncated into the log file, and
 * follows that log through TranscoderLogReader on a poll timer. A phase moves from Idle through
 * WaitingForLog and WaitingForDuration to Watching. One single-shot timer is rearmed with each
 * phase's limit, and its timeout fails the run with a message that fits the phase. fail() only
 * records the error and kills the process group; the run ends in finish(), which sets Idle, so
 * finished() comes once per run.
 */
#include "core/transcode/transcoderrun.h"

#include "core/platform/childprocess.h"

#include <QFileInfo>

namespace {

// What ends a wait for the duration line that never came: a known error line, if any.
QString errorLineOrDurationEmpty(const TranscoderLogReader& log)
{
    const QString error = log.errorLine();
    return error.isEmpty() ? QStringLiteral("DURATION_EMPTY") : error;
}

} // namespace

TranscoderRun::TranscoderRun(QString transcoderPath, QString logPath, QObject* parent)
    : MediaTranscoder(parent)
    , m_transcoderPath(std::move(transcoderPath))
    , m_logPath(std::move(logPath))
    , m_process(new ChildProcess(this))
{
    // Merging makes ffmpeg's stderr output land in the same file that setStandardOutputFile()
    // names in start().
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_pollTimer.setInterval(1000);
    m_waitLimitTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &TranscoderRun::poll);
    connect(&m_waitLimitTimer, &QTimer::timeout, this, &TranscoderRun::waitLimitReached);
    // errorOccurred comes for every kind of QProcess error; processFailedToStart acts only on
    // FailedToStart.
    connect(m_process, &QProcess::errorOccurred, this, &TranscoderRun::processFailedToStart);
    connect(m_process, &QProcess::finished, this, &TranscoderRun::processEnded);
}

void TranscoderRun::setPollInterval(int ms)
{
    m_pollTimer.setInterval(ms);
}

void TranscoderRun::setLogWaitLimit(int ms)
{
    m_logWaitLimit = ms;
}

void TranscoderRun::setDurationWaitLimit(int ms)
{
    m_durationWaitLimit = ms;
}

void TranscoderRun::setProgressStallLimit(int ms)
{
    m_progressStallLimit = ms;
}

bool TranscoderRun::isRunning() const
{
    return m_phase != Phase::Idle;
}

void TranscoderRun::start(const QStringList& arguments)
{
    if (isRunning())
        return;
    m_error.clear();
    m_stopped = false;
    m_phase = Phase::WaitingForLog;
    // A fresh reader starts at byte 0, with no duration, error bits or tail left over from the
    // last run.
    m_log = TranscoderLogReader(m_logPath);
    m_pollTimer.start();
    // The timer first guards the log's appearance; poll() rearms it with the duration limit once
    // the file exists.
    m_waitLimitTimer.start(m_logWaitLimit);
    // Truncation empties the last run's log, so the new reader's offset 0 matches the new file.
    m_process->setStandardOutputFile(m_logPath, QIODevice::Truncate);
    m_process->start(m_transcoderPath, arguments);
}

void TranscoderRun::stop()
{
    if (!isRunning())
        return;
    m_stopped = true;
    m_pollTimer.stop();
    m_waitLimitTimer.stop();
    // The phase stays as it is: processEnded() sees m_stopped and skips the duration and exit
    // checks, so a stopped run reports only a known error line, if any.
    m_process->killGroup();
}

void TranscoderRun::poll()
{
    if (m_phase == Phase::WaitingForLog) {
        if (!QFileInfo::exists(m_logPath))
            return;
        m_phase = Phase::WaitingForDuration;
        m_waitLimitTimer.start(m_durationWaitLimit);
    }
    // Any growth of the log during Watching rearms the stall limit.
    const qint64 before = m_log.bytesRead();
    m_log.readMore();
    if (m_phase == Phase::WaitingForDuration) {
        // An error line alone also ends the wait, because checkDuration() then fails with it.
        if (m_log.hasDurationLine() || !m_log.errorLine().isEmpty())
            checkDuration();
    } else if (m_phase == Phase::Watching) {
        // A transcoder that has printed nothing for the whole limit is hung, not slow: it
        // reports its progress several times a second while it works.
        if (m_log.bytesRead() != before)
            m_waitLimitTimer.start(m_progressStallLimit);
        reportProgress();
    }
}

void TranscoderRun::waitLimitReached()
{
    if (m_phase == Phase::WaitingForLog) {
        fail(QStringLiteral("Cannot start FFMPEG"));
        return;
    }
    m_log.readMore();
    if (m_phase == Phase::Watching) {
        // With the default 300000 ms this reads "FFMPEG made no progress for 300 seconds".
        fail(QStringLiteral("FFMPEG made no progress for %1 seconds").arg(m_progressStallLimit / 1000.0));
        return;
    }
    fail(errorLineOrDurationEmpty(m_log));
}

void TranscoderRun::checkDuration()
{
    const QString duration = m_log.durationText();
    // N/A is tested before the error table, so an input of unknown length fails as
    // DURATION_UNKNOWN even when an error line was also seen.
    if (duration == u"N/A") {
        fail(QStringLiteral("DURATION_UNKNOWN"));
        return;
    }
    const QString error = m_log.errorLine();
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    // For example, "00:03:25" gives 205. An empty text, which comes from a duration line without
    // ", ", gives nothing and so DURATION_EMPTY.
    const std::optional<int> seconds = timeTextToSecondsOrNothing(duration);
    if (!seconds) {
        fail(QStringLiteral("DURATION_EMPTY"));
        return;
    }
    m_phase = Phase::Watching;
    m_waitLimitTimer.start(m_progressStallLimit);
    Q_EMIT durationKnown(*seconds);
}

void TranscoderRun::reportProgress()
{
    if (const std::optional<int> seconds = m_log.progressSeconds())
        Q_EMIT progress(*seconds);
}

void TranscoderRun::fail(const QString& error)
{
    // The phase is left unchanged until the process ends, and processEnded() keeps this error
    // rather than overwriting it.
    m_error = error;
    m_pollTimer.stop();
    m_waitLimitTimer.stop();
    m_process->killGroup();
}

void TranscoderRun::processFailedToStart(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !isRunning())
        return;
    m_error = QStringLiteral("Cannot start FFMPEG");
    // Never from inside start(): the caller hears of the outcome after start() has returned.
    QMetaObject::invokeMethod(this, &TranscoderRun::finish, Qt::QueuedConnection);
}

void TranscoderRun::processEnded(int exitCode, QProcess::ExitStatus status)
{
    if (!isRunning())
        return;
    m_log.readMore();
    // finish() lets an error line without a final line feed still count.
    m_log.finish();
    if (m_error.isEmpty() && !m_stopped) {
        // A short input is often done before the first poll: its duration is read now.
        if (m_phase != Phase::Watching) {
            // checkDuration() either fails or switches to Watching, which the next test sees
            // within this same call.
            if (m_log.hasDurationLine())
                checkDuration();
            else
                m_error = errorLineOrDurationEmpty(m_log);
        }
        if (m_phase == Phase::Watching)
            reportProgress();
    }
    // A known error line printed while Watching becomes the outcome even when the exit code is 0.
    if (m_error.isEmpty())
        m_error = m_log.errorLine();
    // A transcoder that failed in a way the table does not know must not pass for a success.
    if (m_error.isEmpty() && !m_stopped) {
        if (status == QProcess::CrashExit)
            m_error = QStringLiteral("FFMPEG crashed");
        else if (exitCode != 0)
            m_error = QStringLiteral("FFMPEG exit code %1").arg(exitCode);
    }
    finish();
}

void TranscoderRun::finish()
{
    if (!isRunning())
        return;
    m_phase = Phase::Idle;
    m_pollTimer.stop();
    m_waitLimitTimer.stop();
    Q_EMIT finished(m_error);
}
