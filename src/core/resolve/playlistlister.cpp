/*
 * Lists the entries of a playlist by running the resolver with --flat-playlist -J. Output is
 * collected as it is printed; a successful run is parsed in the thread pool, and any other end
 * becomes a failed listing. m_attempt rises with each start() and cancel(), so a parse from an
 * earlier attempt is dropped, and finish() emits only while m_running is set.
 */
#include "core/resolve/playlistlister.h"

#include "core/resolve/resolverrun.h"
#include "core/tools/resolvercookies.h"
#include "core/tools/resolverplan.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

QStringList listingArguments(
    const ResolverPlan& plan, const QString& cacheFolder, const CookieSource& cookies, const QString& listAddress)
{
    QStringList arguments { QStringLiteral("--ignore-config") };
    // Only a modern resolver gets the update, cache and encoding options.
    if (plan.isModern()) {
        arguments << QStringLiteral("--no-update");
        if (!cacheFolder.isEmpty())
            arguments << QStringLiteral("--cache-dir") << cacheFolder;
        arguments << QStringLiteral("--encoding") << QStringLiteral("utf-8");
    }
    arguments << cookieArguments(cookies, isYoutubeDl(plan.resolverPath));
    // The "--" ends the options, so a list address that starts with a dash is read as an address.
    arguments << QStringLiteral("--flat-playlist") << QStringLiteral("-J") << QStringLiteral("--") << listAddress;
    return arguments;
}

PlaylistLister::PlaylistLister(ResolverSetup setup, QObject* parent)
    : QObject(parent)
    , m_run(new ResolverRun(std::move(setup), this))
{
    qRegisterMetaType<PlaylistListing>();
    // Output is only collected here; the limit passed in start() bounds it.
    connect(m_run, &ResolverRun::printed, this, [this](const QByteArray& output) { m_output += output; });
    connect(m_run, &ResolverRun::ended, this, &PlaylistLister::runEnded);
}

void PlaylistLister::setTimeLimit(int ms)
{
    m_timeLimit = ms;
}

void PlaylistLister::setOutputLimit(qsizetype bytes)
{
    m_outputLimit = bytes;
}

bool PlaylistLister::isRunning() const
{
    return m_running;
}

void PlaylistLister::start(const ListAddress& list)
{
    if (m_running)
        return;
    m_running = true;
    m_list = list;
    m_output.clear();
    // Raised so that a parse left over from an earlier attempt can be told apart in
    // parseInThreadPool().
    ++m_attempt;
    m_run->start(
        [address = list.listAddress](const ResolverPlan& plan, const ResolverSetup& run) {
            return listingArguments(plan, run.cacheFolder, run.cookies, address);
        },
        { m_timeLimit, m_outputLimit });
}

void PlaylistLister::cancel()
{
    if (!m_running)
        return;
    ++m_attempt;
    // Cleared before cancelling, so finish() ignores anything that still ends this attempt.
    m_running = false;
    m_run->cancel();
    m_output.clear();
}

void PlaylistLister::runEnded(const ResolverRunEnd& end)
{
    using Cause = ResolverRunEnd::Cause;
    if (end.succeeded) {
        parseInThreadPool();
        return;
    }
    m_output.clear();
    switch (end.cause) {
    case Cause::Exited:
    case Cause::Stopped:
        finish(failedListing(m_list, QString::fromUtf8(end.errorTail), m_run->shown(lastErrorLine(end.errorTail))));
        return;
    case Cause::TimeLimit:
        // Whole seconds by integer division: a 90000 ms limit reads "90 s", and 1500 ms reads "1
        // s".
        finish(failedListing(m_list, ListingFailure::ResolverFailed,
            QStringLiteral("the resolver took longer than %1 s").arg(m_timeLimit / 1000)));
        return;
    case Cause::PrintedTooMuch:
        finish(failedListing(m_list, ListingFailure::ResolverFailed,
            QStringLiteral("the resolver's answer was longer than %1 bytes").arg(m_outputLimit)));
        return;
    case Cause::FailedToStart:
    case Cause::CookiesRefused:
        finish(failedListing(m_list, ListingFailure::ResolverFailed, end.why));
        return;
    }
}

// A list of thousands of entries is megabytes of JSON: read in the thread pool, so the window
// never waits for it. The task owns copies of all it reads, so nothing here has to outlive it.
void PlaylistLister::parseInThreadPool()
{
    auto promise = std::make_shared<QPromise<PlaylistListing>>();
    auto* watcher = new QFutureWatcher<PlaylistListing>(this);
    const int attempt = m_attempt;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, attempt] {
        watcher->deleteLater();
        // Only the current attempt's result is passed on, and only if the task added one.
        if (attempt == m_attempt && watcher->future().resultCount() == 1)
            finish(watcher->result());
    });
    watcher->setFuture(promise->future());
    // std::exchange moves the output into the task and leaves m_output empty; the shared promise
    // stays alive through the task's copy.
    QThreadPool::globalInstance()->start([promise, answer = std::exchange(m_output, {}), list = m_list] {
        promise->start();
        promise->addResult(parsePlaylistListing(answer, list));
        promise->finish();
    });
}

void PlaylistLister::finish(const PlaylistListing& listing)
{
    if (!m_running)
        return;
    m_running = false;
    // Progress carries the number of videos, and only for a listing that succeeded.
    if (listing.ok())
        Q_EMIT progress(static_cast<int>(listing.videos.size()));
    Q_EMIT finished(listing);
}
