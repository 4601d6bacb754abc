#pragma once

#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

class ChildProcess;

// How making a cover picture ended.
enum class CoverArtOutcome {
    Made,
    // ffmpeg is missing or could not be started.
    CannotStart,
    // ffmpeg failed: the picture is unreadable or larger than MaxPicturePixels, or the JPEG could
    // not be written.
    Failed,
    // ffmpeg ran past the time limit and was ended.
    TimedOut,
    // stop() ended it.
    Stopped,
};

struct CoverArtResult {
    CoverArtOutcome outcome = CoverArtOutcome::Made;
    // For the failures: what went wrong, in a sentence (ffmpeg's first error line when it said one).
    QString message;

    bool made() const { return outcome == CoverArtOutcome::Made; }
};
Q_DECLARE_METATYPE(CoverArtResult)

// Turns a video's picture (any format ffmpeg reads: JPEG, WebP, PNG) into a cover for an audio
// file: a JPEG of the centre square, at most 720 x 720 (players show covers square, and larger
// ones only make every file bigger). Runs ffmpeg without blocking.
class CoverArtMaker final : public QObject {
    Q_OBJECT
public:
    // The largest picture taken (4096 x 4096; a video's picture is at most a few megapixels).
    static constexpr qint64 MaxPicturePixels = qint64(4096) * 4096;

    explicit CoverArtMaker(QString transcoderPath, QObject* parent = nullptr);

    // How long ffmpeg may take (30 s): one picture takes it a fraction of a second.
    void setTimeLimit(int milliseconds);

    // Writes the cover of picturePath to jpegPath, which is replaced. Ignored while running.
    void start(const QString& picturePath, const QString& jpegPath);
    // Ends ffmpeg at once; finished() follows with Stopped.
    void stop();
    bool isRunning() const { return m_running; }

    // The ffmpeg arguments that make the cover (kept apart for the tests and for the log).
    static QStringList arguments(const QString& picturePath, const QString& jpegPath);

Q_SIGNALS:
    // Exactly once per start, always after start() and stop() have returned.
    void finished(const CoverArtResult& result);

private:
    void processFailedToStart(QProcess::ProcessError error);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void timeLimitReached();
    void finish(CoverArtOutcome outcome, const QString& message);

    QString m_transcoderPath;
    QString m_jpegPath;
    ChildProcess* m_process;
    QTimer m_timeLimit;
    bool m_running = false;
    // Why ffmpeg is being ended (TimedOut or Stopped), reported once it has.
    CoverArtOutcome m_ending = CoverArtOutcome::Made;
};
