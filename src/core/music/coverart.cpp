#include "core/music/coverart.h"

#include "core/platform/childprocess.h"

#include <QFile>
#include <QFileInfo>

namespace {

// What ffmpeg printed first (at "-loglevel error" only errors): the reason it failed. The lines
// after it are its consequences ("Error marking filters as finished").
QString firstLine(const QByteArray& output)
{
    return QString::fromUtf8(output.trimmed().split('\n').constFirst()).trimmed();
}

} // namespace

CoverArtMaker::CoverArtMaker(QString transcoderPath, QObject* parent)
    : QObject(parent)
    , m_transcoderPath(std::move(transcoderPath))
    , m_process(new ChildProcess(this))
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(30000);
    connect(&m_timeLimit, &QTimer::timeout, this, &CoverArtMaker::timeLimitReached);
    connect(m_process, &QProcess::errorOccurred, this, &CoverArtMaker::processFailedToStart);
    connect(m_process, &QProcess::finished, this, &CoverArtMaker::processEnded);
}

void CoverArtMaker::setTimeLimit(int milliseconds)
{
    m_timeLimit.setInterval(milliseconds);
}

QStringList CoverArtMaker::arguments(const QString& picturePath, const QString& jpegPath)
{
    // "file:" keeps a name that looks like an option or a protocol ("-x.png", "http:x") a file.
    // The crop takes the largest centred square; the scale only ever shrinks it. The decoder
    // refuses a picture of more pixels than the limit before it decodes it: a small PNG of zeros
    // can claim 16000 x 16000 and would cost a gigabyte and many seconds.
    return { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error"), QStringLiteral("-max_pixels"), QString::number(CoverArtMaker::MaxPicturePixels),
        QStringLiteral("-i"), QStringLiteral("file:") + picturePath, QStringLiteral("-map"),
        QStringLiteral("0:v:0"), QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
        QStringLiteral("crop='min(iw,ih)':'min(iw,ih)',scale='min(720,iw)':'min(720,ih)'"), QStringLiteral("-c:v"),
        QStringLiteral("mjpeg"), QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-f"),
        QStringLiteral("mjpeg"), QStringLiteral("-y"), QStringLiteral("file:") + jpegPath };
}

void CoverArtMaker::start(const QString& picturePath, const QString& jpegPath)
{
    if (m_running)
        return;
    m_running = true;
    m_ending = CoverArtOutcome::Made;
    m_jpegPath = jpegPath;
    QFile::remove(jpegPath);
    m_timeLimit.start();
    m_process->start(m_transcoderPath, arguments(picturePath, jpegPath));
}

void CoverArtMaker::stop()
{
    if (!m_running || m_ending != CoverArtOutcome::Made)
        return;
    m_ending = CoverArtOutcome::Stopped;
    m_process->killGroup();
}

void CoverArtMaker::timeLimitReached()
{
    if (!m_running || m_ending != CoverArtOutcome::Made)
        return;
    m_ending = CoverArtOutcome::TimedOut;
    m_process->killGroup();
}

void CoverArtMaker::processFailedToStart(QProcess::ProcessError error)
{
    // Other errors (a crash, a failed read) are followed by finished(), which reports them.
    if (error == QProcess::FailedToStart && m_running)
        finish(CoverArtOutcome::CannotStart, QStringLiteral("Cannot start FFMPEG"));
}

void CoverArtMaker::processEnded(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    const QString output = firstLine(m_process->readAll());
    if (m_ending == CoverArtOutcome::TimedOut)
        finish(m_ending, QStringLiteral("FFMPEG took more than %1 seconds for the cover").arg(m_timeLimit.interval() / 1000.0));
    else if (m_ending == CoverArtOutcome::Stopped)
        finish(m_ending, {});
    else if (status != QProcess::NormalExit || exitCode != 0 || QFileInfo(m_jpegPath).size() <= 0)
        finish(CoverArtOutcome::Failed, output.isEmpty() ? QStringLiteral("FFMPEG could not make the cover") : output);
    else
        finish(CoverArtOutcome::Made, {});
}

void CoverArtMaker::finish(CoverArtOutcome outcome, const QString& message)
{
    m_running = false;
    m_timeLimit.stop();
    if (outcome != CoverArtOutcome::Made)
        QFile::remove(m_jpegPath);
    // Queued, so that a tool that cannot start does not report from inside start().
    QMetaObject::invokeMethod(
        this, [this, result = CoverArtResult{ outcome, message }] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
