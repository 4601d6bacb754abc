/*
 * Runs the transcoder as a child process whose merged output goes to a log file, and follows the
 * run by rereading that log on each poll. The run moves from WaitingForLog, until the log file
 * exists, to WaitingForDuration, until a complete duration line or a known error appears, each
 * with its own wait limit, and then to Watching, where progress seconds are reported. A failure
 * stores its error and ends the process group without emitting anything. The process's end (or a
 * failed start) then leads to finish, which makes the run Idle and emits finished with the stored
 * error, empty when it succeeded.
 */
#include "core/conversion/transcoderrun.h"

#include "core/platform/childprocess.h"
#include "core/platform/filehelpers.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// What ends a wait for the duration line that never came: a known error line, if any.
QString errorLineOrDurationEmpty(const QString& log)
{
    const QString error = findErrorLine(log);
    // With no known error line in the log, the wait ends with the code "DURATION_EMPTY".
    return error.isEmpty() ? QStringLiteral("DURATION_EMPTY") : error;
}

} // namespace

TranscoderRun::TranscoderRun(QString transcoderPath, QString logPath, QObject* parent)
    : QObject(parent)
    , m_transcoderPath(std::move(transcoderPath))
    , m_logPath(std::move(logPath))
    , m_process(new ChildProcess(this))
{
    // Merging sends what the transcoder writes on standard error into the same log file, so the
    // duration, progress and error lines can all be read there.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_pollTimer.setInterval(1000);
    // A single shot, restarted by each phase with that phase's own limit.
    m_waitLimitTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &TranscoderRun::poll);
    connect(&m_waitLimitTimer, &QTimer::timeout, this, &TranscoderRun::waitLimitReached);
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
    m_pollTimer.start();
    m_waitLimitTimer.start(m_logWaitLimit);
    // Truncating means a log left by an earlier run cannot be read as this one's.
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
    // Only the process is ended here; the phase stays as it is until processEnded calls finish, so
    // finished still follows from the process's end.
    m_process->killGroup();
}

void TranscoderRun::poll()
{
    if (m_phase == Phase::WaitingForLog) {
        if (!QFileInfo::exists(m_logPath))
            return;
        m_phase = Phase::WaitingForDuration;
        // Once the log exists, the remaining wait is bounded by the duration limit instead of the
        // log limit.
        m_waitLimitTimer.start(m_durationWaitLimit);
    }
    const QString log = readLog();
    if (m_phase == Phase::WaitingForDuration) {
        // The duration is judged only once its line is complete or a known error has appeared, so
        // a half-written line is not misread.
        if (hasCompleteDurationLine(log) || !findErrorLine(log).isEmpty())
            checkDuration(log);
    } else if (m_phase == Phase::Watching) {
        reportProgress(log);
    }
}

void TranscoderRun::waitLimitReached()
{
    if (m_phase == Phase::WaitingForLog) {
        // No log file within the limit means the process never got going.
        fail(QStringLiteral("Cannot start FFMPEG"));
        return;
    }
    fail(errorLineOrDurationEmpty(readLog()));
}

void TranscoderRun::checkDuration(const QString& log)
{
    const QString duration = extractDurationText(log);
    // "N/A" means the input's length is unknown, and is checked before any error line.
    if (duration == u"N/A") {
        fail(QStringLiteral("DURATION_UNKNOWN"));
        return;
    }
    const QString error = findErrorLine(log);
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    const std::optional<int> seconds = timeTextToSecondsOrNothing(duration);
    if (!seconds) {
        fail(QStringLiteral("DURATION_EMPTY"));
        return;
    }
    // From here on, only the process's end or stop() ends the run.
    m_phase = Phase::Watching;
    m_waitLimitTimer.stop();
    Q_EMIT durationKnown(*seconds);
}

void TranscoderRun::reportProgress(const QString& log)
{
    if (const std::optional<int> seconds = latestProgressSeconds(log))
        Q_EMIT progress(*seconds);
}

void TranscoderRun::fail(const QString& error)
{
    // The error is stored before the process is ended, so processEnded keeps it instead of
    // replacing it.
    m_error = error;
    m_pollTimer.stop();
    m_waitLimitTimer.stop();
    m_process->killGroup();
}

void TranscoderRun::processFailedToStart(QProcess::ProcessError error)
{
    // Only FailedToStart is handled here, because QProcess emits no finished signal in that case;
    // its other errors are followed by processEnded.
    if (error != QProcess::FailedToStart || !isRunning())
        return;
    m_error = QStringLiteral("Cannot start FFMPEG");
    // Never from inside start(): the caller hears of the outcome after start() has returned.
    QMetaObject::invokeMethod(this, &TranscoderRun::finish, Qt::QueuedConnection);
}

void TranscoderRun::processEnded(int exitCode, QProcess::ExitStatus status)
{
    // A signal that arrives after finish has already run changes nothing.
    if (!isRunning())
        return;
    const QString log = readLog();
    // Duration and progress checks are skipped for a run that already failed or was stopped.
    if (m_error.isEmpty() && !m_stopped) {
        // A short input is often done before the first poll: its duration is read now.
        if (m_phase != Phase::Watching) {
            if (log.contains(QStringLiteral("Duration:")))
                checkDuration(log);
            else
                m_error = errorLineOrDurationEmpty(log);
        }
        if (m_phase == Phase::Watching)
            reportProgress(log);
    }
    // A known error line in the log fills an empty error even after a stop.
    if (m_error.isEmpty())
        m_error = findErrorLine(log);
    // A transcoder that failed in a way the table does not know must not pass for a success.
    if (m_error.isEmpty() && !m_stopped) {
        // A crash or exit code is used only when nothing else explains the failure: for example,
        // exit code 1 with no known error line gives "FFMPEG exit code 1".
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
    // The run is Idle before the signal, so a slot handling finished can call start() again.
    m_phase = Phase::Idle;
    m_pollTimer.stop();
    m_waitLimitTimer.stop();
    Q_EMIT finished(m_error);
}

QString TranscoderRun::readLog() const
{
    try {
        // The whole log is reread each time, so every check sees everything written so far.
        return QString::fromUtf8(readFileToBytes(m_logPath));
    } catch (const std::runtime_error&) {
        // An unreadable log tells nothing yet; the wait limits and the end of the process still
        // end the run.
        return {};
    }
}
