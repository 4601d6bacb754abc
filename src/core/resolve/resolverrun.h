#pragma once

#include "core/resolve/resolversetup.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ChildProcess;
class QTemporaryDir;
struct ResolverPlan;

// How one run of the resolver ended.
struct ResolverRunEnd {
    enum class Cause {
        Exited, // it ended by itself; succeeded tells whether with exit code 0
        Stopped, // stop() ended it
        TimeLimit, // it ran past its time limit and was ended
        PrintedTooMuch, // it printed past its bound and was ended
        FailedToStart, // it could not be started; why holds the system's reason
        CookiesRefused, // the cookies file cannot be handed over; why says so in plain words
    };
    Cause cause = Cause::Exited;
    bool succeeded = false;
    // The end of its standard error: only the last lines explain a failure.
    QByteArray errorTail;
    QString why;

    bool brokeDown() const { return cause == Cause::TimeLimit || cause == Cause::PrintedTooMuch; }
};
Q_DECLARE_METATYPE(ResolverRunEnd)

// The resolver's last "ERROR:" line; when it wrote none, its last line at all.
QString lastErrorLine(const QByteArray& standardError);

// Runs the resolver (yt-dlp or youtube-dl), one run at a time, as every caller needs it: its
// version is asked first (it decides which options the tool is given), then the tool is started
// with an argument list (no shell) in a process group of its own. Its standard output is handed
// on as it comes; its standard error is kept apart, so a warning cannot spoil an answer, and
// only its end is kept. The run is ended with its whole group at its time limit, past a bound
// on what it prints on both streams together, or on request.
//
// The resolver saves its cookie jar back into the cookies file it is given, so it never gets the
// user's own file: each run gets a private copy (see privateCookies), made in a private folder
// when the run starts and removed with it. A cookies file that cannot be copied is refused
// before anything is started.
class ResolverRun final : public QObject {
    Q_OBJECT
public:
    // The arguments of a run for the plan; run is the setup as this run has it (its cookies file
    // the private copy).
    using Arguments = std::function<QStringList(const ResolverPlan& plan, const ResolverSetup& run)>;
    struct Limits {
        int timeMs = 0;
        qint64 printedBytes = 0;
    };

    explicit ResolverRun(ResolverSetup setup, QObject* parent = nullptr);
    ~ResolverRun() override;

    // Where the resolver runs and the private copy of the cookies is made; empty: the program's
    // current folder, and the system's temporary folder for the copy.
    void setWorkingFolder(const QString& folder);
    // Asynchronous; ended() follows exactly once, never from inside start(). Ignored while a run
    // is going on.
    void start(const Arguments& arguments, const Limits& limits);
    // Ends the run and everything it started; ended() follows with Cause::Stopped once the tool
    // has ended (what it wrote up to then is in the error tail).
    void stop();
    // Ends the run and everything it started at once; no signal follows.
    void cancel();
    bool isRunning() const;
    // What the resolver wrote, fit to be shown: the cookie details taken out (see
    // withoutCookieDetails).
    QString shown(const QString& resolverText) const;

Q_SIGNALS:
    // What the resolver printed on its standard output since the last time. Nothing more comes
    // once the run is being ended.
    void printed(const QByteArray& output);
    void ended(const ResolverRunEnd& end);

private:
    void launch(const ResolverPlan& plan, const Arguments& arguments);
    void readOutput();
    void keepErrorTail();
    // Counts what the run printed; past its bound the run is ended (false).
    bool mayPrint(qsizetype moreBytes);
    void processFailedToStart(QProcess::ProcessError error);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    // Ends the run for cause: the tool is ended, and ended() follows once it has.
    void breakOff(ResolverRunEnd::Cause cause);
    // Ends the run with end once the current call has returned; whatever of it is still under
    // way (the version question, the tool) is dropped.
    void endLater(const ResolverRunEnd& end);
    void end(const ResolverRunEnd& end);
    void dropProcess();

    ResolverSetup m_setup;
    QString m_workingFolder;
    // One process per run: a cancelled run's process is dropped with its signals, so a new run
    // never waits for the old one to be reaped.
    ChildProcess* m_process = nullptr;
    // The private folder holding this run's copy of the cookies file, and the cookies as the run
    // has them.
    std::unique_ptr<QTemporaryDir> m_cookieFolder;
    CookieSource m_runCookies;
    QTimer m_timeLimit;
    qint64 m_printedBound = 0;
    qint64 m_printed = 0;
    QByteArray m_errorTail;
    // Why the run is being ended, once this side has ended it.
    std::optional<ResolverRunEnd::Cause> m_breakingOff;
    // Counts starts and cancels: what belongs to an older one is dropped.
    int m_attempt = 0;
    bool m_running = false;
};
