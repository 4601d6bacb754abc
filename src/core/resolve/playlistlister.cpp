#include "core/resolve/playlistlister.h"

#include "core/platform/childprocess.h"
#include "core/tools/resolvercookies.h"
#include "core/tools/resolverplan.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace {

// Only the end of the error stream explains a failure.
constexpr qsizetype errorTailKept = 64 * 1024;

// The resolver's last "ERROR:" line, else its last line at all.
QString lastErrorLine(const QByteArray& standardError)
{
    const QList<QByteArray> lines = standardError.trimmed().split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith("ERROR:"))
            return QString::fromUtf8(line->trimmed());
    }
    return QString::fromUtf8(lines.constLast().trimmed());
}

} // namespace

QStringList listingArguments(
    const ResolverPlan& plan, const QString& cacheFolder, const CookieSource& cookies, const QString& listAddress)
{
    QStringList arguments { QStringLiteral("--ignore-config") };
    if (plan.isModern()) {
        arguments << QStringLiteral("--no-update");
        if (!cacheFolder.isEmpty())
            arguments << QStringLiteral("--cache-dir") << cacheFolder;
        arguments << QStringLiteral("--encoding") << QStringLiteral("utf-8");
    }
    arguments << cookieArguments(cookies, isYoutubeDl(plan.resolverPath));
    arguments << QStringLiteral("--flat-playlist") << QStringLiteral("-J") << QStringLiteral("--") << listAddress;
    return arguments;
}

PlaylistLister::PlaylistLister(QString resolverPath, QObject* parent)
    : QObject(parent)
    , m_resolverPath(std::move(resolverPath))
{
    qRegisterMetaType<PlaylistListing>();
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(10 * 60 * 1000);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        endLater(failedListing(m_list, ListingFailure::ResolverFailed,
            QStringLiteral("the resolver took longer than %1 s").arg(m_timeLimit.interval() / 1000)));
    });
}

void PlaylistLister::setTimeLimit(int ms)
{
    m_timeLimit.setInterval(ms);
}

void PlaylistLister::setOutputLimit(qsizetype bytes)
{
    m_outputLimit = bytes;
}

void PlaylistLister::setCacheFolder(const QString& folder)
{
    m_cacheFolder = folder;
}

void PlaylistLister::setToolsFolder(const QString& folder)
{
    m_toolsFolder = folder;
}

void PlaylistLister::setCookies(const CookieSource& cookies)
{
    m_cookies = cookies;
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
    m_errorTail.clear();
    m_timeLimit.start();
    const int attempt = ++m_attempt;
    // The resolver's version decides its options; it is asked once per file.
    planResolver(m_resolverPath, m_toolsFolder, this, [this, attempt](const ResolverPlan& plan) {
        if (attempt == m_attempt && m_running)
            launch(plan);
    });
}

void PlaylistLister::cancel()
{
    if (!m_running)
        return;
    ++m_attempt;
    m_running = false;
    m_timeLimit.stop();
    dropProcess();
    m_output.clear();
}

void PlaylistLister::launch(const ResolverPlan& plan)
{
    m_process = new ChildProcess(this);
    connect(m_process, &QProcess::errorOccurred, this, &PlaylistLister::processFailedToStart);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &PlaylistLister::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &PlaylistLister::keepErrorTail);
    connect(m_process, &QProcess::finished, this, &PlaylistLister::processEnded);
    m_process->start(m_resolverPath, listingArguments(plan, m_cacheFolder, m_cookies, m_list.listAddress));
}

void PlaylistLister::dropProcess()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->killGroup();
    // Deleted once this call has returned: it may be the sender of the signal being served.
    m_process->deleteLater();
    m_process = nullptr;
}

void PlaylistLister::readOutput()
{
    m_output += m_process->readAllStandardOutput();
    if (m_output.size() <= m_outputLimit)
        return;
    m_output.clear();
    endLater(failedListing(m_list, ListingFailure::ResolverFailed,
        QStringLiteral("the resolver's answer was longer than %1 bytes").arg(m_outputLimit)));
}

void PlaylistLister::keepErrorTail()
{
    m_errorTail += m_process->readAllStandardError();
    if (m_errorTail.size() > 2 * errorTailKept)
        m_errorTail.remove(0, m_errorTail.size() - errorTailKept);
}

void PlaylistLister::processFailedToStart(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    endLater(failedListing(m_list, ListingFailure::ResolverFailed, m_process->errorString()));
}

void PlaylistLister::processEnded(int exitCode, QProcess::ExitStatus status)
{
    readOutput();
    if (!m_process)
        return; // the answer was too long
    keepErrorTail();
    dropProcess();
    if (status == QProcess::NormalExit && exitCode == 0) {
        parseInThreadPool();
        return;
    }
    m_output.clear();
    finish(failedListing(
        m_list, QString::fromUtf8(m_errorTail), withoutCookieDetails(lastErrorLine(m_errorTail), m_cookies)));
}

// A list of thousands of entries is megabytes of JSON: read in the thread pool, so the window
// never waits for it. The task owns copies of all it reads, so nothing here has to outlive it.
void PlaylistLister::parseInThreadPool()
{
    m_timeLimit.stop();
    auto promise = std::make_shared<QPromise<PlaylistListing>>();
    auto* watcher = new QFutureWatcher<PlaylistListing>(this);
    const int attempt = m_attempt;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, attempt] {
        watcher->deleteLater();
        if (attempt == m_attempt && watcher->future().resultCount() == 1)
            finish(watcher->result());
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, answer = std::exchange(m_output, {}), list = m_list] {
        promise->start();
        promise->addResult(parsePlaylistListing(answer, list));
        promise->finish();
    });
}

void PlaylistLister::endLater(const PlaylistListing& listing)
{
    dropProcess();
    m_timeLimit.stop();
    // Whatever of this run is still under way (the version question, a parse) is dropped.
    const int attempt = ++m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, listing] {
            if (attempt == m_attempt)
                finish(listing);
        },
        Qt::QueuedConnection);
}

void PlaylistLister::finish(const PlaylistListing& listing)
{
    if (!m_running)
        return;
    m_running = false;
    m_timeLimit.stop();
    if (listing.ok())
        Q_EMIT progress(static_cast<int>(listing.videos.size()));
    Q_EMIT finished(listing);
}
