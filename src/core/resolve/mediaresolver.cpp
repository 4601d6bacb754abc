#include "core/resolve/mediaresolver.h"

#include "core/resolve/mediaanswers.h"
#include "core/resolve/resolverrun.h"
#include "core/tools/resolverplan.h"

namespace {

// A real answer line is a few kilobytes (an address and a dozen headers). A longer line is a
// broken or hostile resolver.
constexpr qsizetype longestAnswer = qsizetype(1024) * 1024;
// All a run may print on both streams together, per page asked: an answer and the warnings
// about it are a few kilobytes. Endless short lines are ended past this, not kept.
constexpr qint64 printedPerPage = qint64(4) * 1024 * 1024;

} // namespace

MediaResolver::MediaResolver(ResolverSetup setup, QString workingFolder, QObject* parent)
    : PageResolver(parent)
    , m_resolverPath(setup.resolverPath)
    , m_run(new ResolverRun(std::move(setup), this))
{
    m_run->setWorkingFolder(workingFolder);
    connect(m_run, &ResolverRun::printed, this, &MediaResolver::readAnswers);
    connect(m_run, &ResolverRun::ended, this, &MediaResolver::runEnded);
}

void MediaResolver::setTimeLimit(int ms)
{
    m_timeLimitPerPage = ms;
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
    m_pending = pageAddresses;
    m_pageCount = static_cast<int>(pageAddresses.size());
    m_partialLine.clear();
    m_bareLines.clear();
    m_tooLong = false;
    m_run->start(
        [pageAddresses](const ResolverPlan& plan, const ResolverSetup& run) {
            return resolverPlanArguments(plan, run.cacheFolder, run.cookies, pageAddresses);
        },
        { m_timeLimitPerPage * m_pageCount, printedPerPage * m_pageCount });
}

void MediaResolver::stop()
{
    m_run->stop();
}

// Answers in JSON name their page and are passed on as they come; a bare address can only be
// told apart from other output once the resolver has ended.
void MediaResolver::readAnswers(const QByteArray& output)
{
    if (m_tooLong)
        return;
    m_partialLine += output;
    const qsizetype lastBreak = m_partialLine.lastIndexOf('\n');
    if (m_partialLine.size() - lastBreak > longestAnswer) {
        m_tooLong = true;
        m_run->stop();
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
        const ResolvedMedia media = readJsonAnswer(line, named);
        // A run for one page may leave the page unnamed; in a run for several, an answer counts
        // only for the page it names.
        const QString page = m_pageCount == 1 && named.isEmpty() ? m_pending.value(0) : answeredPage(m_pending, named);
        if (!page.isEmpty())
            answer(page, media);
    }
}

void MediaResolver::runEnded(const ResolverRunEnd& end)
{
    if (!m_running)
        return;
    m_bareLines += nonEmptyLines(m_partialLine);
    if (end.succeeded && m_pageCount == 1 && m_pending.size() == 1 && !m_bareLines.isEmpty()) {
        const ResolvedMedia bare = readBareAnswer(m_bareLines);
        if (bare.ok)
            answer(m_pending.constFirst(), bare);
    }
    const QList<QByteArray> errorLines = nonEmptyLines(end.errorTail);
    const QStringList failed = m_pending;
    for (const QString& page : failed)
        answer(page, failure(page, end, errorLines, failed.size() == 1));
    m_running = false;
    Q_EMIT finished();
}

// Each page left failed with the error line that names it or, when one page alone is left, with
// the resolver's last error line. A page with no line of its own got no answer at all unless the
// run was stopped on request: the run broke down before it, so the failure may be another page's.
ResolvedMedia MediaResolver::failure(
    const QString& page, const ResolverRunEnd& end, const QList<QByteArray>& errorLines, bool lastPageLeft) const
{
    using Cause = ResolverRunEnd::Cause;
    ResolvedMedia media;
    if (end.cause == Cause::FailedToStart || end.cause == Cause::CookiesRefused) {
        media.errorLine = end.why;
        if (end.cause == Cause::CookiesRefused)
            media.error = ResolverError::CookiesMissing;
        return media;
    }
    if (m_tooLong || end.cause == Cause::PrintedTooMuch) {
        media.errorLine = m_tooLong
            ? QStringLiteral("The resolver's answer was longer than %1 bytes").arg(longestAnswer)
            : QStringLiteral("The resolver printed more than %1 bytes").arg(printedPerPage * m_pageCount);
        media.runBrokeDown = true;
        return media;
    }
    media.errorLine = errorLineAbout(errorLines, page);
    media.runBrokeDown = media.errorLine.isEmpty() && end.cause != Cause::Stopped;
    if (media.errorLine.isEmpty() && lastPageLeft) {
        media.errorLine = lastErrorLine(end.errorTail);
        media.error = classifyResolverError(QString::fromLocal8Bit(end.errorTail));
    } else {
        media.error = classifyResolverError(media.errorLine);
    }
    return media;
}

void MediaResolver::answer(QString pageAddress, const ResolvedMedia& media)
{
    if (!m_pending.removeOne(pageAddress))
        return;
    ResolvedMedia shown = media;
    shown.errorLine = m_run->shown(media.errorLine);
    Q_EMIT resolved(pageAddress, shown);
}
