// A 20-minute clip transcoded with the program's default encoder settings (MP3): the program's
// transcoder run, from start() to finished(), against ffmpeg started directly with the same
// arguments and its output going to a log file as well. The two take turns (program, ffmpeg,
// ffmpeg, program, ...).
//
// ffmpeg's own time varies by far more than the overhead looked for, so the overhead is taken
// where it arises, in each run: the wait from start() until the tool runs, the wait from its end
// until the outcome is known, and the CPU time this process spends meanwhile (the polls of the
// log), which on a busy machine competes with the tool.

#include "benchmedia.h"
#include "figures.h"
#include "toolprocess.h"

#include "core/transcode/transcodercommand.h"
#include "core/transcode/transcoderrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int clipSeconds = 20 * 60;
constexpr int pairs = 2;
constexpr int runTimeLimitMs = 240000;

struct Run {
    double wall = -1;      // start() until the outcome is known
    double waits = 0;      // start() until the tool runs, plus its end until the outcome is known
    double selfCpu = 0;    // this process, meanwhile
};

// Follows a process's state changes against a clock started at start().
struct ProcessTimes {
    ProcessTimes(QProcess& process, const QElapsedTimer& clock)
    {
        QObject::connect(&process, &QProcess::stateChanged, &process, [this, &clock](QProcess::ProcessState state) {
            if (state == QProcess::Running)
                running = clock.nsecsElapsed();
            else if (state == QProcess::NotRunning)
                ended = clock.nsecsElapsed();
        });
    }
    qint64 running = -1;
    qint64 ended = -1;
};

Run finishRun(const QElapsedTimer& clock, const ProcessTimes& times, double cpuBefore)
{
    const qint64 total = clock.nsecsElapsed();
    if (times.running < 0 || times.ended < 0)
        return {};
    return {double(total) / 1e9, double(times.running + (total - times.ended)) / 1e9, selfCpuSeconds() - cpuBefore};
}

Run runProgram(const QString& ffmpeg, const QStringList& arguments, const QString& logPath, QString& problem)
{
    TranscoderRun run(ffmpeg, logPath);
    QSignalSpy finished(&run, &TranscoderRun::finished);
    QElapsedTimer clock;
    const ProcessTimes times(*run.findChild<QProcess*>(), clock);
    const double cpuBefore = selfCpuSeconds();
    clock.start();
    run.start(arguments);
    if (!finished.wait(runTimeLimitMs)) {
        run.stop();
        problem = QStringLiteral("the transcoder run did not end in time");
        return {};
    }
    const Run result = finishRun(clock, times, cpuBefore);
    if (const QString error = finished.constFirst().constFirst().toString(); !error.isEmpty())
        problem = QStringLiteral("the transcoder run failed: ") + error;
    return problem.isEmpty() ? result : Run();
}

Run runDirectly(const QString& ffmpeg, const QStringList& arguments, const QString& logPath, QString& problem)
{
    BenchProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logPath, QIODevice::Truncate);
    QSignalSpy finished(&process, &QProcess::finished);
    QElapsedTimer clock;
    const ProcessTimes times(process, clock);
    const double cpuBefore = selfCpuSeconds();
    clock.start();
    process.start(ffmpeg, arguments);
    if (!finished.wait(runTimeLimitMs)) {
        problem = QStringLiteral("ffmpeg did not end in time");
        return {};
    }
    const Run result = finishRun(clock, times, cpuBefore);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        problem = QStringLiteral("ffmpeg failed with exit code %1").arg(process.exitCode());
    return problem.isEmpty() ? result : Run();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what = QStringLiteral("Transcode: 20 min clip → MP3 (program defaults)");
    const QString clip = cachedToneClip(clipSeconds);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QTemporaryDir folder;
    if (clip.isEmpty() || ffmpeg.isEmpty()) {
        printFailure(what, QStringLiteral("ffmpeg is missing"));
        return 1;
    }
    const QString output = folder.filePath(QStringLiteral("out.mp3"));
    const QString logPath = folder.filePath(QStringLiteral("conversion_output1.txt"));
    const QStringList arguments = transcoderArguments(EncoderSettings(), clip, output);

    QList<double> programWall, directWall, wallRatios, programWaits, directWaits, programCpu, directCpu;
    for (int pair = 0; pair < pairs; ++pair) {
        Run runs[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool programTurn = (turn == 0) == (pair % 2 == 0);
            QString problem;
            const Run run = programTurn ? runProgram(ffmpeg, arguments, logPath, problem)
                                        : runDirectly(ffmpeg, arguments, logPath, problem);
            QFile::remove(output);
            if (run.wall < 0) {
                printFailure(what, problem);
                return 1;
            }
            note(QStringLiteral("transcode pair %1: %2 %3 (waits %4, own CPU %5)")
                     .arg(pair + 1)
                     .arg(programTurn ? QStringLiteral("program") : QStringLiteral("ffmpeg directly"), formatSeconds(run.wall),
                          formatMilliseconds(run.waits * 1000), formatMilliseconds(run.selfCpu * 1000)));
            runs[programTurn ? 0 : 1] = run;
        }
        programWall << runs[0].wall;
        directWall << runs[1].wall;
        wallRatios << runs[0].wall / runs[1].wall;
        programWaits << runs[0].waits;
        directWaits << runs[1].waits;
        programCpu << runs[0].selfCpu;
        directCpu << runs[1].selfCpu;
    }

    const auto waitsAndCpu = [](const QList<double>& waits, const QList<double>& cpu) {
        return QStringLiteral("waits %1 + own CPU %2")
            .arg(formatMilliseconds(median(waits) * 1000), formatMilliseconds(median(cpu) * 1000));
    };
    const double overheadMs
        = (median(programWaits) + median(programCpu) - median(directWaits) - median(directCpu)) * 1000;
    printRow({what + QStringLiteral(", wall"), formatSeconds(median(programWall)),
              QStringLiteral("ffmpeg directly: ") + formatSeconds(median(directWall)),
              QStringLiteral("program/ffmpeg %1").arg(QString::number(median(wallRatios), 'f', 3)),
              QStringLiteral("for information (ffmpeg's own time varies)"), std::nullopt});
    printRow({what + QStringLiteral(", overhead per row"), waitsAndCpu(programWaits, programCpu),
              QStringLiteral("ffmpeg directly: ") + waitsAndCpu(directWaits, directCpu),
              QStringLiteral("overhead %1").arg(formatMilliseconds(overheadMs)), QStringLiteral("≤ 50 ms"),
              overheadMs <= 50});
    return 0;
}
