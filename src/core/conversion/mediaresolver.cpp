/*
 * Runs the external resolver for one page address under a time limit and turns its output into a
 * ResolvedMedia. start first asks planResolver which arguments this resolver takes, then launches
 * the process in the working folder. stop, the time limit, a failed start or the process's end all
 * lead to finish. Because finish checks and clears m_running, finished is emitted once per start,
 * whichever path arrives first. m_attempt discards plans that come back for an earlier start.
 */
#include "core/conversion/mediaresolver.h"

#include "core/platform/childprocess.h"
#include "core/tools/resolverplan.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

QList<QByteArray> nonEmptyLines(const QByteArray& output)
{
    QList<QByteArray> lines;
    // Trimming also removes a carriage return, so output with Windows line endings splits the same
    // way.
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
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == u"http" || url.scheme() == u"https");
}

// The answer on standard output: exactly one line, either the JSON object
// {"url": ..., "http_headers": {...}} or the bare address.
ResolvedMedia parseAnswer(const QByteArray& standardOutput)
{
    ResolvedMedia media;
    const QList<QByteArray> lines = nonEmptyLines(standardOutput);
    // Zero lines or more than one line leave the result not ok, with an empty address.
    if (lines.size() != 1)
        return media;
    const QByteArray& line = lines.constFirst();
    if (line.startsWith('{')) {
        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        media.address = answer.value(u"url").toString();
        const QJsonObject headers = answer.value(u"http_headers").toObject();
        // A missing available_at reads as 0, which BatchRun treats as no wait.
        media.availableAt = static_cast<qint64>(answer.value(u"available_at").toDouble());
        // A header value that is not a string becomes an empty value.
        for (auto header = headers.constBegin(); header != headers.constEnd(); ++header)
            media.headers.append({ header.key().toUtf8(), header.value().toString().toUtf8() });
    } else {
        media.address = QString::fromLocal8Bit(line);
    }
    media.ok = isDownloadableAddress(media.address);
    // A failed answer keeps no address or headers, so ok alone decides whether the result can be
    // used.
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
    // The scan runs from the end, so the last ERROR line wins over earlier ones.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith("ERROR:"))
            return QString::fromLocal8Bit(*line);
    }
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.constLast());
}

} // namespace

MediaResolver::MediaResolver(QString resolverPath, QString workingFolder, QObject* parent)
    : QObject(parent)
    , m_resolverPath(std::move(resolverPath))
    , m_workingFolder(std::move(workingFolder))
    , m_process(new ChildProcess(this))
{
    m_timeLimit.setSingleShot(true);
    // 120000 ms, two minutes, unless setTimeLimit changes it.
    m_timeLimit.setInterval(120000);
    connect(&m_timeLimit, &QTimer::timeout, this, &MediaResolver::timeLimitReached);
    // Only a failure to start is handled here; a crash still reaches processEnded through
    // finished.
    connect(m_process, &QProcess::errorOccurred, this, &MediaResolver::processFailedToStart);
    connect(m_process, &QProcess::finished, this, &MediaResolver::processEnded);
}

void MediaResolver::setTimeLimit(int ms)
{
    m_timeLimit.setInterval(ms);
}

void MediaResolver::setToolsFolder(const QString& folder)
{
    m_toolsFolder = folder;
}

void MediaResolver::setCacheFolder(const QString& folder)
{
    m_cacheFolder = folder;
}

bool MediaResolver::isRunning() const
{
    return m_running;
}

void MediaResolver::start(const QString& pageAddress)
{
    // A start while running is ignored, so each start has exactly one outcome.
    if (m_running)
        return;
    m_running = true;
    m_cutShort = false;
    m_timeLimit.start();
    // The resolver's version decides which options it is given; it is asked once per file.
    const int attempt = ++m_attempt;
    planResolver(m_resolverPath, m_toolsFolder, this, [this, attempt, pageAddress](const ResolverPlan& plan) {
        // A plan for an earlier start that arrives after a newer start is dropped.
        if (attempt == m_attempt)
            launch(plan, pageAddress);
    });
}

void MediaResolver::launch(const ResolverPlan& plan, const QString& pageAddress)
{
    // A stop during planning skips the launch; stop has already queued the report.
    if (!m_running || m_cutShort)
        return;
    m_process->setWorkingDirectory(m_workingFolder);
    m_process->start(m_resolverPath, resolverPlanArguments(plan, m_cacheFolder, pageAddress));
}

void MediaResolver::stop()
{
    if (!m_running)
        return;
    m_cutShort = true;
    m_timeLimit.stop();
    if (m_process->state() == QProcess::NotRunning) {
        // Stopped while the version was asked: there is no process whose end would report.
        QMetaObject::invokeMethod(
            this, [this] { finish({}); }, Qt::QueuedConnection);
        return;
    }
    // The killed process still ends through processEnded, which sees m_cutShort and reports a
    // failure.
    m_process->killGroup();
}

void MediaResolver::timeLimitReached()
{
    stop();
}

void MediaResolver::processFailedToStart(QProcess::ProcessError error)
{
    // Other errors, a crash among them, are left to processEnded.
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
    // A stop, a crash or a non-zero exit skips parsing; the result is then not ok and gets the
    // error line and class.
    const bool succeeded = !m_cutShort && status == QProcess::NormalExit && exitCode == 0;
    const QByteArray standardOutput = m_process->readAllStandardOutput();
    const QByteArray standardError = m_process->readAllStandardError();
    ResolvedMedia result = succeeded ? parseAnswer(standardOutput) : ResolvedMedia();
    if (!result.ok) {
        result.errorLine = lastErrorLine(standardError);
        // The whole of standard error is classified, not only the line shown.
        result.error = classifyResolverError(QString::fromLocal8Bit(standardError));
    }
    finish(result);
}

void MediaResolver::finish(const ResolvedMedia& result)
{
    // A queued finish and the process's end can both arrive; the second one finds m_running false
    // and is dropped.
    if (!m_running)
        return;
    // m_running is cleared before the emit, so a slot on finished may call start again.
    m_running = false;
    m_timeLimit.stop();
    Q_EMIT finished(result);
}
