/*
 * Starts external tools that lead their own process groups and die with this process, and runs
 * lists of them with a bounded number at once. A pool starts the next command each time one ends,
 * collects each tool's merged output by the command's index, and spins a local event loop until
 * the last tool ends or the time limit fires. Only the first failure is reported; wall time and
 * the CPU time of ended children are measured around the loop.
 */
#include "toolprocess.h"

#include "figures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

BenchProcess::BenchProcess(QObject* parent)
    : QProcess(parent)
{
    setStandardInputFile(QProcess::nullDevice());
    // The modifier runs in the child before exec: setpgid makes it lead a new group that killGroup
    // can signal as one, and the death signal kills it if this process dies.
    setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

BenchProcess::~BenchProcess()
{
    killGroup();
    waitForFinished(5000);
}

void BenchProcess::killGroup()
{
    if (state() == QProcess::NotRunning || processId() <= 0)
        return;
    ::kill(-static_cast<pid_t>(processId()), SIGKILL);
    ::kill(static_cast<pid_t>(processId()), SIGKILL);
}

namespace {

QByteArray lastLine(const QByteArray& output)
{
    // Trimming first drops a final newline, so for "a\nb\n" the last line is "b", not empty; empty
    // output splits into one empty element, so constLast always has one.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return lines.constLast().trimmed();
}

// Keeps up to parallel tools running until every command has had its turn.
class ToolPool final : public QObject {
public:
    ToolPool(const QList<Command>& commands, int parallel)
        : m_commands(commands)
        , m_parallel(parallel)
    {
        m_outcome.ok = true;
        m_outcome.outputs.resize(commands.size());
    }

    ToolOutcome run(int timeoutMs)
    {
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, this, [this, timeoutMs] {
            fail(QStringLiteral("still running after %1 s").arg(timeoutMs / 1000));
            // Disconnecting first keeps the finished signals of processes being destroyed from
            // reaching fail or toolEnded again.
            for (const auto& process : m_running)
                process->disconnect(this);
            m_running.clear(); // kills what is left
            m_loop.quit();
        });
        // The children's CPU total is read before and after, so only children reaped during the
        // run count.
        const double cpuBefore = childrenCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        limit.start(timeoutMs);
        while (m_active < m_parallel && m_next < m_commands.size())
            startNext();
        if (m_active > 0)
            m_loop.exec();
        m_outcome.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        m_outcome.cpuSeconds = childrenCpuSeconds() - cpuBefore;
        return m_outcome;
    }

private:
    void startNext()
    {
        const qsizetype index = m_next++;
        auto process = std::make_unique<BenchProcess>();
        BenchProcess* started = process.get();
        started->setProcessChannelMode(QProcess::MergedChannels);
        // Each tool appends to the slot of its own index, so outputs keep the given order whatever
        // order the tools end in.
        connect(started, &QProcess::readyRead, this, [this, started, index] { m_outcome.outputs[index] += started->readAll(); });
        connect(started, &QProcess::finished, this, [this, started, index](int exitCode, QProcess::ExitStatus status) {
            m_outcome.outputs[index] += started->readAll();
            if (status != QProcess::NormalExit || exitCode != 0)
                fail(QStringLiteral("%1 ended with %2: %3")
                         .arg(m_commands.at(index).program)
                         .arg(exitCode)
                         .arg(QString::fromLocal8Bit(lastLine(m_outcome.outputs.at(index)))));
            toolEnded();
        });
        connect(started, &QProcess::errorOccurred, this, [this, started, index](QProcess::ProcessError error) {
            // Only a failure to start is handled here, since no finished signal follows it;
            // crashes come through finished with a crash status.
            if (error != QProcess::FailedToStart)
                return;
            fail(QStringLiteral("%1 did not start: %2").arg(m_commands.at(index).program, started->errorString()));
            toolEnded();
        });
        m_running.push_back(std::move(process));
        ++m_active;
        started->start(m_commands.at(index).program, m_commands.at(index).arguments);
    }

    void toolEnded()
    {
        --m_active;
        if (m_next < m_commands.size())
            startNext();
        else if (m_active == 0)
            m_loop.quit();
    }

    void fail(const QString& problem)
    {
        if (!m_outcome.ok)
            return;
        m_outcome.ok = false;
        m_outcome.problem = problem;
    }

    QList<Command> m_commands;
    int m_parallel;
    qsizetype m_next = 0;
    int m_active = 0;
    std::vector<std::unique_ptr<BenchProcess>> m_running;
    ToolOutcome m_outcome;
    QEventLoop m_loop;
};

} // namespace

ToolOutcome runTools(const QList<Command>& commands, int parallel, int timeoutMs)
{
    ToolPool pool(commands, parallel);
    return pool.run(timeoutMs);
}

ToolOutcome runTool(const Command& command, int timeoutMs)
{
    return runTools({command}, 1, timeoutMs);
}
