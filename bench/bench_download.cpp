// A 1 GiB media file over loopback from a separate fake video service that keeps connections
// open as media hosts do: the program's download (download_child: a process of its own, so its
// CPU time and peak memory are its alone) against curl -o from the same server. The two take
// turns after one unmeasured download by each (the first reading of the file fills the page
// cache, which would burden whoever comes first). curl's own CPU time for the same gigabyte
// varies by a fifth from run to run, so each round's ratio is taken between neighbours in time
// and the median of many rounds is reported with the spread of the rounds beside it; the peak
// memory also for a far smaller file, to show it does not grow with the size.

#include "figures.h"
#include "serviceprocess.h"
#include "toolprocess.h"

#include "media/sparsefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr qint64 mebibyte = qint64(1024) * 1024;
constexpr qint64 bigSize = 1024 * mebibyte;
constexpr qint64 smallSize = 64 * mebibyte;
constexpr int repeats = 9;
constexpr int runTimeLimitMs = 180000;

struct Run {
    double wall = -1;
    double cpu = 0;
    double peakMiB = 0; // the program's side only
};

// One download by either side into destination, checked for its size and then deleted.
Run download(const Command& command, const QString& destination, qint64 size, QString& problem)
{
    const ToolOutcome outcome = runTool(command, runTimeLimitMs);
    const qint64 received = QFile(destination).size();
    QFile::remove(destination);
    if (!outcome.ok) {
        problem = outcome.problem;
        return {};
    }
    if (received != size) {
        problem = QStringLiteral("%1 bytes received instead of %2").arg(received).arg(size);
        return {};
    }
    const QList<QByteArray> lines = outcome.outputs.constFirst().trimmed().split('\n');
    return {outcome.wallSeconds, outcome.cpuSeconds, lines.constLast().toDouble()};
}

Command programFetch(const QUrl& address, const QString& destination)
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/download_child"), {address.toString(), destination}};
}

// "program/curl 1.12 (rounds 0.98-1.21)": the median, and how far single rounds strayed.
QString ratioOfRounds(const QList<double>& ratios)
{
    const auto [lowest, highest] = std::minmax_element(ratios.cbegin(), ratios.cend());
    return QStringLiteral("program/curl %1 (rounds %2-%3)")
        .arg(formatRatio(median(ratios)), formatRatio(*lowest), formatRatio(*highest));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what = QStringLiteral("Download: 1 GiB over loopback");
    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("big.bin"));
    const QString small = folder.filePath(QStringLiteral("small.bin"));
    const QString destination = folder.filePath(QStringLiteral("received.bin"));
    ServiceProcess service;
    if (!writeSparseFile(big, bigSize, "end of the big file") || !writeSparseFile(small, smallSize, "end of the small file")
        || !service.start({QStringLiteral("--keep-alive"), QStringLiteral("--media"), QStringLiteral("http://127.0.0.1/media/big.bin=") + big,
                           QStringLiteral("--media"), QStringLiteral("http://127.0.0.1/media/small.bin=") + small})) {
        printFailure(what, QStringLiteral("cannot make the file or start the fake video service"));
        return 1;
    }
    const QUrl bigAddress = service.url(QStringLiteral("/media/big.bin"));
    const Command curl{QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("-o"), destination,
                                                 bigAddress.toString()}};

    QList<double> programWall, curlWall, programCpu, curlCpu, wallRatios, cpuRatios;
    double peakMiB = 0;
    for (int round = -1; round < repeats; ++round) {
        Run runs[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool programTurn = (turn == 0) == (round % 2 == 0);
            QString problem;
            const Run run = download(programTurn ? programFetch(bigAddress, destination) : curl, destination, bigSize, problem);
            if (run.wall < 0) {
                printFailure(what, (programTurn ? QStringLiteral("program: ") : QStringLiteral("curl: ")) + problem);
                return 1;
            }
            note(QStringLiteral("download round %1: %2 %3 wall, %4 CPU")
                     .arg(round < 0 ? QStringLiteral("0 (unmeasured)") : QString::number(round + 1))
                     .arg(programTurn ? QStringLiteral("program") : QStringLiteral("curl"), formatSeconds(run.wall),
                          formatSeconds(run.cpu)));
            runs[programTurn ? 0 : 1] = run;
        }
        if (round < 0)
            continue;
        programWall << runs[0].wall;
        curlWall << runs[1].wall;
        programCpu << runs[0].cpu;
        curlCpu << runs[1].cpu;
        wallRatios << runs[0].wall / runs[1].wall;
        cpuRatios << runs[0].cpu / runs[1].cpu;
        peakMiB = std::max(peakMiB, runs[0].peakMiB);
    }
    QString problem;
    const Run smallRun = download(programFetch(service.url(QStringLiteral("/media/small.bin")), destination), destination,
                                  smallSize, problem);
    if (smallRun.wall < 0) {
        printFailure(what, QStringLiteral("program, small file: ") + problem);
        return 1;
    }

    printRow({what + QStringLiteral(", wall"), formatSeconds(median(programWall)), QStringLiteral("curl: ") + formatSeconds(median(curlWall)),
              ratioOfRounds(wallRatios), QStringLiteral("≤ 1.25"), median(wallRatios) <= 1.25});
    printRow({what + QStringLiteral(", CPU"), formatSeconds(median(programCpu)), QStringLiteral("curl: ") + formatSeconds(median(curlCpu)),
              ratioOfRounds(cpuRatios), QStringLiteral("≤ 1.25"), median(cpuRatios) <= 1.25});
    printRow({what + QStringLiteral(", peak memory of the downloading process (VmHWM)"),
              QStringLiteral("%1 MiB").arg(peakMiB, 0, 'f', 1),
              QStringLiteral("same download of 64 MiB: %1 MiB").arg(smallRun.peakMiB, 0, 'f', 1), {},
              QStringLiteral("< 80 MB"), peakMiB * mebibyte < 80e6});
    return 0;
}
