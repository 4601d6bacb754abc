#pragma once

#include "core/run/rowtools.h"
#include "core/transcode/transcoderlog.h"
#include "core/transcode/transcoderlogreader.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

class ChildProcess;

// One run of the transcoder, followed through its log: everything it prints goes to the log
// file, whose new part is read about once a second. The "Duration:" line gives the length of the
// input, the "time=" reports the progress, known error lines end the run. The end of the
// process is seen at once; one last progress poll and one last scan of the whole log for an
// error line follow, and finished() carries the outcome.
class TranscoderRun final : public MediaTranscoder {
    Q_OBJECT
public:
    TranscoderRun(QString transcoderPath, QString logPath, QObject* parent = nullptr);

    // Waiting times, shortened by tests: the poll period (1 s), how long the log may take to
    // appear (30 s), how long the duration line may take once it has (120 s), and how long the
    // transcoder may then print nothing before it counts as hung (300 s).
    void setPollInterval(int ms);
    void setLogWaitLimit(int ms);
    void setDurationWaitLimit(int ms);
    void setProgressStallLimit(int ms);

    // Starts the transcoder with these arguments; its output, both streams, replaces the log.
    // Ignored while a run is going on.
    void start(const QStringList& arguments) override;
    // Ends the transcoder (and anything it started) at once; finished() follows.
    void stop() override;
    bool isRunning() const;

    // finished() carries, when the run failed, "Cannot start FFMPEG", "DURATION_UNKNOWN",
    // "DURATION_EMPTY", a formatted error line, or the exit code of a transcoder that failed
    // without a known error line.

private:
    enum class Phase { Idle, WaitingForLog, WaitingForDuration, Watching };

    void poll();
    void waitLimitReached();
    void checkDuration();
    void reportProgress();
    void fail(const QString& error);
    void processFailedToStart(QProcess::ProcessError error);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void finish();

    QString m_transcoderPath;
    QString m_logPath;
    ChildProcess* m_process;
    QTimer m_pollTimer;
    QTimer m_waitLimitTimer;
    int m_logWaitLimit = 30000;
    int m_durationWaitLimit = 120000;
    int m_progressStallLimit = 300000;
    TranscoderLogReader m_log;
    Phase m_phase = Phase::Idle;
    QString m_error;
    bool m_stopped = false;
};
