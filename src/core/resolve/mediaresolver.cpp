#include "core/resolve/mediaresolver.h"

#include "core/joblist/addressforms.h"
#include "core/platform/childprocess.h"
#include "core/tools/resolvercookies.h"
#include "core/tools/resolverplan.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// A real answer line is a few kilobytes (an address and a dozen headers); the error stream is
// kept only for its last lines. A longer line is a broken or hostile resolver.
constexpr qsizetype longestAnswer = qsizetype(1024) * 1024;
constexpr qsizetype errorTailKept = 64 * 1024;
// All a run may print on both streams together, per page asked: an answer and the warnings
// about it are a few kilobytes. Endless short lines are ended past this, not kept.
constexpr qint64 printedPerPage = qint64(4) * 1024 * 1024;

// A header line breaks apart at CR or LF (and NUL ends it early): such a name or value would
// let the resolver's output add headers or requests of its own.
bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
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

// One answer line of yt-dlp: {"url": ..., "http_headers": {...}, "original_url": ...}. page is
// the page it belongs to as the resolver names it.
ResolvedMedia parseJsonAnswer(const QByteArray& line, QString& page)
{
    ResolvedMedia media;
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    page = answer.value(u"original_url").toString();
    media.availableAt = static_cast<qint64>(answer.value(u"available_at").toDouble());
    media.address = answer.value(u"url").toString();
    media.trackFields = resolverTrackFields(answer);
    const QJsonObject headers = answer.value(u"http_headers").toObject();
    for (auto header = headers.constBegin(); header != headers.constEnd(); ++header) {
        const QByteArray name = header.key().toUtf8();
        const QByteArray value = header.value().toString().toUtf8();
        if (!name.isEmpty() && isSafeHeaderText(name) && isSafeHeaderText(value))
            media.headers.append({ name, value });
    }
    return media;
}

// An answer made usable: only an http(s) address can be downloaded.
ResolvedMedia checked(ResolvedMedia media)
{
    media.ok = isDownloadableAddress(media.address);
    if (!media.ok) {
        media.address.clear();
        media.headers.clear();
    }
    return media;
}

// The answer of a resolver that prints the bare address: exactly one line, the address.
ResolvedMedia parseBareAnswer(const QList<QByteArray>& lines)
{
    ResolvedMedia media;
    if (lines.size() == 1)
        media.address = QString::fromLocal8Bit(lines.constFirst());
    return checked(media);
}

// The resolver's last "ERROR:" line; when it wrote none, its last line at all.
QString lastErrorLine(const QList<QByteArray>& lines)
{
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith("ERROR:"))
            return QString::fromLocal8Bit(*line);
    }
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.constLast());
}

// The resolver names a page by its video id in its error lines; a page in none of the video
// forms, by its last path part.
QString pageIdOf(const QString& pageAddress)
{
    const QUrl url(pageAddress);
    const QString id = videoIdOf(url);
    return id.isEmpty() ? url.fileName() : id;
}

// The last "ERROR:" line that names the page's video.
QString errorLineAbout(const QList<QByteArray>& lines, const QString& pageAddress)
{
    const QByteArray id = pageIdOf(pageAddress).toUtf8();
    if (id.isEmpty())
        return {};
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith("ERROR:") && line->contains(id))
            return QString::fromLocal8Bit(*line);
    }
    return {};
}

// The pending page an answer naming namedPage belongs to: the same address, or the same address
// once parsed; empty when none is. A copy, since the page leaves the pending list when answered.
QString answeredPage(const QStringList& pending, const QString& namedPage)
{
    if (namedPage.isEmpty())
        return {};
    if (pending.contains(namedPage))
        return namedPage;
    const QUrl wanted(namedPage);
    for (const QString& page : pending) {
        if (QUrl(page).matches(wanted, QUrl::NormalizePathSegments | QUrl::StripTrailingSlash))
            return page;
    }
    return {};
}

} // namespace

MediaResolver::MediaResolver(QString resolverPath, QString workingFolder, QObject* parent)
    : PageResolver(parent)
    , m_resolverPath(std::move(resolverPath))
    , m_workingFolder(std::move(workingFolder))
    , m_process(new ChildProcess(this))
{
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, &MediaResolver::timeLimitReached);
    connect(m_process, &QProcess::errorOccurred, this, &MediaResolver::processFailedToStart);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MediaResolver::readAnswers);
    connect(m_process, &QProcess::readyReadStandardError, this, &MediaResolver::keepErrorTail);
    connect(m_process, &QProcess::finished, this, &MediaResolver::processEnded);
}

void MediaResolver::setTimeLimit(int ms)
{
    m_timeLimitPerPage = ms;
}

void MediaResolver::setToolsFolder(const QString& folder)
{
    m_toolsFolder = folder;
}

void MediaResolver::setCacheFolder(const QString& folder)
{
    m_cacheFolder = folder;
}

void MediaResolver::setCookies(const CookieSource& cookies)
{
    m_cookies = cookies;
}

int MediaResolver::pagesPerRun() const
{
    return pagesPerResolverRun(m_resolverPath);
}

bool MediaResolver::isRunning() const
{
    return m_running;
}

void MediaResolver::start(const QStringList& pageAddresses)
{
    if (m_running || pageAddresses.isEmpty())
        return;
    m_running = true;
    m_cutShort = false;
    m_pending = pageAddresses;
    m_pageCount = static_cast<int>(pageAddresses.size());
    m_partialLine.clear();
    m_bareLines.clear();
    m_tooLong = false;
    m_flooded = false;
    m_brokeDown = false;
    m_printed = 0;
    m_errorTail.clear();
    m_timeLimit.start(m_timeLimitPerPage * static_cast<int>(pageAddresses.size()));
    // The resolver's version decides which options it is given; it is asked once per file.
    const int attempt = ++m_attempt;
    planResolver(m_resolverPath, m_toolsFolder, this, [this, attempt, pageAddresses](const ResolverPlan& plan) {
        if (attempt == m_attempt)
            launch(plan, pageAddresses);
    });
}

void MediaResolver::launch(const ResolverPlan& plan, const QStringList& pageAddresses)
{
    if (!m_running || m_cutShort)
        return;
    m_process->setWorkingDirectory(m_workingFolder);
    m_process->start(m_resolverPath, resolverPlanArguments(plan, m_cacheFolder, m_cookies, pageAddresses));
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
    m_process->killGroup();
}

void MediaResolver::timeLimitReached()
{
    m_brokeDown = true;
    stop();
}

bool MediaResolver::printedTooMuch(qsizetype moreBytes)
{
    m_printed += moreBytes;
    if (m_printed <= printedPerPage * m_pageCount)
        return false;
    if (!m_flooded) {
        m_flooded = true;
        m_brokeDown = true;
        stop();
    }
    return true;
}

// Answers in JSON name their page and are passed on as they come; a bare address can only be
// told apart from other output once the resolver has ended.
void MediaResolver::readAnswers()
{
    if (!m_running || m_cutShort)
        return;
    const QByteArray output = m_process->readAllStandardOutput();
    if (printedTooMuch(output.size()))
        return;
    m_partialLine += output;
    const qsizetype lastBreak = m_partialLine.lastIndexOf('\n');
    if (m_partialLine.size() - lastBreak > longestAnswer) {
        m_tooLong = true;
        m_brokeDown = true;
        stop();
        return;
    }
    if (lastBreak < 0)
        return;
    const QByteArray complete = m_partialLine.left(lastBreak);
    m_partialLine.remove(0, lastBreak + 1);
    for (const QByteArray& line : nonEmptyLines(complete)) {
        if (!line.startsWith('{')) {
            m_bareLines.append(line);
            continue;
        }
        QString named;
        const ResolvedMedia media = parseJsonAnswer(line, named);
        // A run for one page may leave it unnamed; in a run for several, an answer counts only for
        // the page it names, never for one by its place.
        const QString page = m_pageCount == 1 && named.isEmpty() ? m_pending.value(0) : answeredPage(m_pending, named);
        if (!page.isEmpty())
            answer(page, checked(media));
    }
}

void MediaResolver::processFailedToStart(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_running)
        return;
    const QString why = m_process->errorString();
    // Never from inside start(): the caller hears of the outcome after start() has returned.
    QMetaObject::invokeMethod(
        this, [this, why] { finish(why); }, Qt::QueuedConnection);
}

void MediaResolver::processEnded(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    readAnswers();
    keepErrorTail();
    const QList<QByteArray> errorLines = nonEmptyLines(m_errorTail);
    const bool succeeded = !m_cutShort && status == QProcess::NormalExit && exitCode == 0;
    m_bareLines += nonEmptyLines(m_partialLine + m_process->readAllStandardOutput());
    if (succeeded && m_pageCount == 1 && m_pending.size() == 1 && !m_bareLines.isEmpty()) {
        const ResolvedMedia bare = parseBareAnswer(m_bareLines);
        if (bare.ok)
            answer(m_pending.constFirst(), bare);
    }
    // The pages left failed: each with the error line that names it, or, when one page alone is
    // left, with the resolver's last error line. A page with no line of its own got no answer
    // at all unless the run was stopped on request: the run broke down before it.
    const QStringList failed = m_pending;
    const bool stoppedOnRequest = m_cutShort && !m_brokeDown;
    for (const QString& page : failed) {
        ResolvedMedia media;
        if (m_tooLong || m_flooded) {
            media.errorLine = m_tooLong
                ? QStringLiteral("The resolver's answer was longer than %1 bytes").arg(longestAnswer)
                : QStringLiteral("The resolver printed more than %1 bytes").arg(printedPerPage * m_pageCount);
            media.runBrokeDown = true;
            answer(page, media);
            continue;
        }
        media.errorLine = errorLineAbout(errorLines, page);
        media.runBrokeDown = media.errorLine.isEmpty() && !stoppedOnRequest;
        if (media.errorLine.isEmpty() && failed.size() == 1) {
            media.errorLine = lastErrorLine(errorLines);
            media.error = classifyResolverError(QString::fromLocal8Bit(m_errorTail));
        } else {
            media.error = classifyResolverError(media.errorLine);
        }
        answer(page, media);
    }
    finish({});
}

void MediaResolver::keepErrorTail()
{
    const QByteArray errors = m_process->readAllStandardError();
    if (printedTooMuch(errors.size()))
        return;
    m_errorTail += errors;
    if (m_errorTail.size() > 2 * errorTailKept)
        m_errorTail.remove(0, m_errorTail.size() - errorTailKept);
}

void MediaResolver::answer(QString pageAddress, const ResolvedMedia& media)
{
    if (!m_pending.removeOne(pageAddress))
        return;
    ResolvedMedia shown = media;
    shown.errorLine = withoutCookieDetails(media.errorLine, m_cookies);
    Q_EMIT resolved(pageAddress, shown);
}

void MediaResolver::finish(const QString& errorForTheRest)
{
    if (!m_running)
        return;
    const QStringList rest = m_pending;
    for (const QString& page : rest) {
        ResolvedMedia failed;
        failed.errorLine = errorForTheRest;
        answer(page, failed);
    }
    m_running = false;
    m_timeLimit.stop();
    Q_EMIT finished();
}
