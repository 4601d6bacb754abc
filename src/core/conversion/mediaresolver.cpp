#include "core/conversion/mediaresolver.h"

#include "core/platform/childprocess.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// A real answer is one line of a few kilobytes (an address and a dozen headers); the error
// stream is kept only for its last lines. More than this is a broken or hostile resolver.
constexpr qint64 longestAnswer = qint64(1024) * 1024;
constexpr qsizetype errorTailKept = 64 * 1024;

// A header line breaks apart at CR or LF (and NUL ends it early): such a name or value would
// let the resolver's output add headers or requests of its own.
bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool isYoutubeDl(const QString& resolverPath)
{
    return QFileInfo(resolverPath).baseName().compare(u"youtube-dl", Qt::CaseInsensitive) == 0;
}

QList<QByteArray> nonEmptyLines(const QByteArray& output)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Only an http(s) address can be downloaded.
bool isDownloadableAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// The answer on standard output: exactly one line, either the JSON object
// {"url": ..., "http_headers": {...}} or the bare address.
ResolvedMedia parseAnswer(const QByteArray& standardOutput)
{
    ResolvedMedia media;
    const QList<QByteArray> lines = nonEmptyLines(standardOutput);
    if (lines.size() != 1)
        return media;
    const QByteArray& line = lines.constFirst();
    if (line.startsWith('{')) {
        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        media.address = answer.value(u"url").toString();
        const QJsonObject headers = answer.value(u"http_headers").toObject();
        for (auto header = headers.constBegin(); header != headers.constEnd(); ++header) {
            const QByteArray name = header.key().toUtf8();
            const QByteArray value = header.value().toString().toUtf8();
            if (!name.isEmpty() && isSafeHeaderText(name) && isSafeHeaderText(value))
                media.headers.append({ name, value });
        }
    } else {
        media.address = QString::fromLocal8Bit(line);
    }
    media.ok = isDownloadableAddress(media.address);
    if (!media.ok) {
        media.address.clear();
        media.headers.clear();
    }
    return media;
}

// The resolver's last "ERROR:" line; when it wrote none, its last line at all.
QString lastErrorLine(const QByteArray& standardError)
{
    const QList<QByteArray> lines = nonEmptyLines(standardError);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith("ERROR:"))
            return QString::fromLocal8Bit(*line);
    }
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.constLast());
}

} // namespace

QStringList resolverArguments(const QString& resolverPath, const QString& pageAddress)
{
    QStringList arguments;
    if (isYoutubeDl(resolverPath)) {
        arguments << QStringLiteral("-g") << QStringLiteral("-f") << QStringLiteral("bestaudio/best");
    } else {
        arguments << QStringLiteral("-f") << QStringLiteral("ba/b") << QStringLiteral("--print")
                  << QStringLiteral("%(.{url,http_headers})j");
    }
    arguments << QStringLiteral("--no-playlist") << QStringLiteral("--") << pageAddress;
    return arguments;
}

MediaResolver::MediaResolver(QString resolverPath, QString workingFolder, QObject* parent)
    : QObject(parent)
    , m_resolverPath(std::move(resolverPath))
    , m_workingFolder(std::move(workingFolder))
    , m_process(new ChildProcess(this))
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(120000);
    connect(&m_timeLimit, &QTimer::timeout, this, &MediaResolver::timeLimitReached);
    connect(m_process, &QProcess::errorOccurred, this, &MediaResolver::processFailedToStart);
    connect(m_process, &QProcess::finished, this, &MediaResolver::processEnded);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MediaResolver::checkAnswerSize);
    connect(m_process, &QProcess::readyReadStandardError, this, &MediaResolver::keepErrorTail);
}

void MediaResolver::checkAnswerSize()
{
    m_process->setReadChannel(QProcess::StandardOutput);
    if (m_running && !m_cutShort && m_process->bytesAvailable() > longestAnswer) {
        m_tooLong = true;
        stop();
    }
}

void MediaResolver::keepErrorTail()
{
    m_errorTail += m_process->readAllStandardError();
    if (m_errorTail.size() > 2 * errorTailKept)
        m_errorTail.remove(0, m_errorTail.size() - errorTailKept);
}

void MediaResolver::setTimeLimit(int ms)
{
    m_timeLimit.setInterval(ms);
}

bool MediaResolver::isRunning() const
{
    return m_running;
}

void MediaResolver::start(const QString& pageAddress)
{
    if (m_running)
        return;
    m_running = true;
    m_cutShort = false;
    m_tooLong = false;
    m_errorTail.clear();
    m_timeLimit.start();
    m_process->setWorkingDirectory(m_workingFolder);
    m_process->start(m_resolverPath, resolverArguments(m_resolverPath, pageAddress));
}

void MediaResolver::stop()
{
    if (!m_running)
        return;
    m_cutShort = true;
    m_timeLimit.stop();
    m_process->killGroup();
}

void MediaResolver::timeLimitReached()
{
    stop();
}

void MediaResolver::processFailedToStart(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_running)
        return;
    ResolvedMedia failed;
    failed.errorLine = m_process->errorString();
    // Never from inside start(): the caller hears of the outcome after start() has returned.
    QMetaObject::invokeMethod(
        this, [this, failed] { finish(failed); }, Qt::QueuedConnection);
}

void MediaResolver::processEnded(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    const bool succeeded = !m_cutShort && status == QProcess::NormalExit && exitCode == 0;
    checkAnswerSize();
    keepErrorTail();
    ResolvedMedia result;
    if (succeeded && !m_tooLong)
        result = parseAnswer(m_process->readAllStandardOutput());
    if (m_tooLong)
        result.errorLine = QStringLiteral("The resolver's answer was longer than %1 bytes").arg(longestAnswer);
    else if (!result.ok)
        result.errorLine = lastErrorLine(m_errorTail);
    finish(result);
}

void MediaResolver::finish(const ResolvedMedia& result)
{
    if (!m_running)
        return;
    m_running = false;
    m_timeLimit.stop();
    Q_EMIT finished(result);
}
