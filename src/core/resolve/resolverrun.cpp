/*
 * Runs the resolver once as a child process. start first asks for the resolver's plan; launch then
 * writes private cookies when a cookies file is chosen and starts the process with arguments built
 * from that plan. Standard output goes out through printed and only the end of standard error is
 * kept, both counted against the printed-bytes bound. The time limit, that bound or stop break the
 * run off by killing its process group, and the process's end reports ended with the cause.
 * m_attempt numbers each start, cancel and queued end, so a late plan callback or queued end of an
 * older attempt is dropped.
 */
#include "core/resolve/resolverrun.h"

#include "core/platform/childprocess.h"
#include "core/tools/resolvercookies.h"
#include "core/tools/resolverplan.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Only the end of the error stream explains a failure; the rest is not kept.
constexpr qsizetype errorTailKept = 64 * 1024;

} // namespace

QString lastErrorLine(const QByteArray& standardError)
{
    QByteArray last;
    for (const QByteArray& line : standardError.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // An ERROR line always replaces what is held; a plain non-empty line does so only while no
        // ERROR line is held. Example: "ERROR: a\nWARNING: b" gives "ERROR: a".
        if (trimmed.startsWith("ERROR:"))
            last = trimmed;
        else if (!trimmed.isEmpty() && !last.startsWith("ERROR:"))
            last = trimmed;
    }
    return QString::fromLocal8Bit(last);
}

ResolverRun::ResolverRun(ResolverSetup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // Lets ResolverRunEnd values travel through queued signals.
    qRegisterMetaType<ResolverRunEnd>();
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] { breakOff(ResolverRunEnd::Cause::TimeLimit); });
}

ResolverRun::~ResolverRun() = default;

void ResolverRun::setWorkingFolder(const QString& folder)
{
    m_workingFolder = folder;
}

bool ResolverRun::isRunning() const
{
    return m_running;
}

void ResolverRun::start(const Arguments& arguments, const Limits& limits)
{
    if (m_running)
        return;
    m_running = true;
    // Cleared so that this run's end reports Exited unless it is broken off again.
    m_breakingOff.reset();
    m_runCookies = m_setup.cookies;
    m_printedBound = limits.printedBytes;
    m_printed = 0;
    m_errorTail.clear();
    m_timeLimit.start(limits.timeMs);
    const int attempt = ++m_attempt;
    // The resolver's version decides which options it is given; it is asked once per file.
    planResolver(m_setup.resolverPath, m_setup.toolsFolder, this, [this, attempt, arguments](const ResolverPlan& plan) {
        // The plan may arrive after a cancel, a later start or a break-off; in any of those cases
        // nothing is launched.
        if (attempt == m_attempt && m_running && !m_breakingOff)
            launch(plan, arguments);
    });
}

void ResolverRun::launch(const ResolverPlan& plan, const Arguments& arguments)
{
    ResolverSetup run = m_setup;
    if (m_setup.cookies.kind == CookieSource::Kind::File) {
        m_cookieFolder = std::make_unique<QTemporaryDir>(
            (m_workingFolder.isEmpty() ? QDir::tempPath() : m_workingFolder) + QStringLiteral("/cookies-XXXXXX"));
        const RunCookies cookies
            = privateCookies(m_setup.cookies, m_cookieFolder->isValid() ? m_cookieFolder->path() : QString());
        if (!cookies.refusal.isEmpty()) {
            // A refusal ends the run through endLater, so ended arrives later, from the event
            // loop.
            endLater({ ResolverRunEnd::Cause::CookiesRefused, false, {}, cookies.refusal });
            return;
        }
        run.cookies = cookies.source;
        // Kept so that shown() also strips the details of this private copy.
        m_runCookies = cookies.source;
    }
    m_process = new ChildProcess(this);
    connect(m_process, &QProcess::errorOccurred, this, &ResolverRun::processFailedToStart);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ResolverRun::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &ResolverRun::keepErrorTail);
    connect(m_process, &QProcess::finished, this, &ResolverRun::processEnded);
    if (!m_workingFolder.isEmpty())
        m_process->setWorkingDirectory(m_workingFolder);
    m_process->start(m_setup.resolverPath, arguments(plan, run));
}

void ResolverRun::stop()
{
    breakOff(ResolverRunEnd::Cause::Stopped);
}

void ResolverRun::cancel()
{
    if (!m_running)
        return;
    // The attempt moves on, so a pending plan callback or queued end is dropped; cancel sends no
    // ended signal.
    ++m_attempt;
    m_running = false;
    m_timeLimit.stop();
    dropProcess();
}

void ResolverRun::breakOff(ResolverRunEnd::Cause cause)
{
    // Only the first cause is kept; later ones are ignored.
    if (!m_running || m_breakingOff)
        return;
    m_breakingOff = cause;
    m_timeLimit.stop();
    if (m_process == nullptr || m_process->state() == QProcess::NotRunning) {
        // Ended while the version was asked: there is no process whose end would report.
        endLater({ cause, false, m_errorTail, {} });
        return;
    }
    // The process's end, in processEnded, then reports the cause that was kept.
    m_process->killGroup();
}

bool ResolverRun::mayPrint(qsizetype moreBytes)
{
    // Output and error bytes share one count. The chunk that takes the total past the bound is not
    // passed on.
    m_printed += moreBytes;
    if (m_printed <= m_printedBound)
        return true;
    breakOff(ResolverRunEnd::Cause::PrintedTooMuch);
    return false;
}

void ResolverRun::readOutput()
{
    const QByteArray output = m_process->readAllStandardOutput();
    // After a break-off, output is still read, to drain it, but it is not passed on.
    if (!m_breakingOff && mayPrint(output.size()) && !output.isEmpty())
        Q_EMIT printed(output);
}

void ResolverRun::keepErrorTail()
{
    const QByteArray errors = m_process->readAllStandardError();
    // Only after PrintedTooMuch is the error stream dropped; after other break-offs it is still
    // kept and counted.
    if (m_breakingOff == ResolverRunEnd::Cause::PrintedTooMuch || !mayPrint(errors.size()))
        return;
    m_errorTail += errors;
    // Trimmed back to 64 KiB only once it passes 128 KiB, so it is not cut down on every chunk.
    if (m_errorTail.size() > 2 * errorTailKept)
        m_errorTail.remove(0, m_errorTail.size() - errorTailKept);
}

void ResolverRun::processFailedToStart(QProcess::ProcessError error)
{
    // Other process errors are left to processEnded.
    if (error == QProcess::FailedToStart)
        endLater({ ResolverRunEnd::Cause::FailedToStart, false, {}, m_process->errorString() });
}

void ResolverRun::processEnded(int exitCode, QProcess::ExitStatus status)
{
    // Whatever is still buffered is read before the process is dropped.
    readOutput();
    keepErrorTail();
    ResolverRunEnd ending;
    ending.cause = m_breakingOff.value_or(ResolverRunEnd::Cause::Exited);
    // Success needs all three: no break-off, a normal exit and exit code 0.
    ending.succeeded = !m_breakingOff && status == QProcess::NormalExit && exitCode == 0;
    ending.errorTail = m_errorTail;
    dropProcess();
    end(ending);
}

void ResolverRun::endLater(const ResolverRunEnd& ending)
{
    dropProcess();
    m_timeLimit.stop();
    // Moving the attempt on also stops a plan callback that is still pending from launching.
    const int attempt = ++m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, ending] {
            if (attempt == m_attempt)
                end(ending);
        },
        Qt::QueuedConnection);
}

void ResolverRun::end(const ResolverRunEnd& ending)
{
    // Guards against a second ended after cancel or an earlier end.
    if (!m_running)
        return;
    m_running = false;
    m_timeLimit.stop();
    Q_EMIT ended(ending);
}

void ResolverRun::dropProcess()
{
    // The private cookies go with the run that had them.
    m_cookieFolder.reset();
    if (m_process == nullptr)
        return;
    // Disconnected first, so the kill sends no finished or errorOccurred back into this run.
    m_process->disconnect(this);
    m_process->killGroup();
    // Deleted once this call has returned: it may be the sender of the signal being served.
    m_process->deleteLater();
    m_process = nullptr;
}

QString ResolverRun::shown(const QString& resolverText) const
{
    // Strips the details of both the private copy and the chosen source; when no cookies file is
    // used, the two are the same.
    return withoutCookieDetails(withoutCookieDetails(resolverText, m_runCookies), m_setup.cookies);
}
