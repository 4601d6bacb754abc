#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A tool a benchmark starts: it reads nothing, leads a process group of its own, and dies with
// the benchmark, so an interrupted benchmark leaves nothing running.
class BenchProcess final : public QProcess {
    Q_OBJECT
public:
    explicit BenchProcess(QObject* parent = nullptr);
    ~BenchProcess() override;

    // Ends the tool and everything it started.
    void killGroup();
};

struct Command {
    QString program;
    QStringList arguments;
};

// How a run of one or more tools went: wall time from the first start to the last end, the CPU
// time of the tools (and their children), and the output, both streams, of each tool.
struct ToolOutcome {
    bool ok = false;
    QString problem; // when not ok: which tool failed, and its last output line
    double wallSeconds = 0;
    double cpuSeconds = 0;
    QList<QByteArray> outputs;
};

// Runs the commands, at most parallel at a time, in the order given; each tool runs with this
// process's environment. Tools still running after timeoutMs are killed and the run fails.
// The CPU figure counts every child of this process that ends meanwhile, so nothing else
// should end during the run.
ToolOutcome runTools(const QList<Command>& commands, int parallel, int timeoutMs);
ToolOutcome runTool(const Command& command, int timeoutMs);
