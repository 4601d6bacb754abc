// Start-up: the time from process start to the main window's first frame, and the resident
// memory once the program idles, of the program (startup_window: its own main.cpp) against a Qt
// Widgets program that shows one empty window (minimal_window), and, for information, the same
// window with one line of text (minimal_window --label: what any window with text pays first).
// All run under the X server of DISPLAY when there is one (scripts/bench.sh starts Xvfb), else
// on the offscreen platform, with a fresh home folder, so the program starts as on first use.
// They take turns after one unmeasured start of each (which brings the libraries into the page
// cache).

#include "figures.h"
#include "processfigures.h"
#include "toolprocess.h"

#include "environment/testenvironment.h"

#include <QCoreApplication>

namespace {

constexpr int repeats = 7;
constexpr int launchTimeLimitMs = 30000;

struct Launch {
    double milliseconds = -1; // process start to first frame
    double residentMiB = 0;
};

Launch launch(const Command& command, QString& problem)
{
    const qint64 before = monotonicNanoseconds();
    const ToolOutcome outcome = runTool(command, launchTimeLimitMs);
    if (!outcome.ok) {
        problem = outcome.problem;
        return {};
    }
    // "shown NANOSECONDS rss MIB", among whatever else Qt says.
    for (const QByteArray& line : outcome.outputs.constFirst().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 4 && fields.at(0) == "shown")
            return {double(fields.at(1).toLongLong() - before) / 1e6, fields.at(3).toDouble()};
    }
    problem = QStringLiteral("%1 reported no window").arg(command.program);
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const TestEnvironment home; // the children's home and settings folders
    const bool onX = !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", onX ? "xcb" : "offscreen");
    const QString platform = onX ? QStringLiteral("Xvfb") : QStringLiteral("offscreen");
    const QString what = QStringLiteral("Start-up to the main window shown (%1)").arg(platform);
    const QString folder = QCoreApplication::applicationDirPath();
    const Command sides[3] = {{folder + QStringLiteral("/startup_window"), {}},
                              {folder + QStringLiteral("/minimal_window"), {}},
                              {folder + QStringLiteral("/minimal_window"), {QStringLiteral("--label")}}};
    const QString names[3] = {QStringLiteral("program"), QStringLiteral("empty window"), QStringLiteral("one label")};

    QList<double> times[3], memory[3], timeRatios[3], memoryRatios[3];
    for (int round = -1; round < repeats; ++round) {
        Launch launches[3];
        for (int turn = 0; turn < 3; ++turn) {
            const int side = round % 2 == 0 ? turn : 2 - turn;
            QString problem;
            launches[side] = launch(sides[side], problem);
            if (launches[side].milliseconds < 0) {
                printFailure(what, problem);
                return 1;
            }
        }
        if (round < 0)
            continue; // the unmeasured first start of each
        QStringList figures;
        for (int side = 0; side < 3; ++side) {
            figures << QStringLiteral("%1 %2 %3 MiB")
                           .arg(names[side], formatMilliseconds(launches[side].milliseconds))
                           .arg(launches[side].residentMiB);
            times[side] << launches[side].milliseconds;
            memory[side] << launches[side].residentMiB;
            timeRatios[side] << launches[0].milliseconds / launches[side].milliseconds;
            memoryRatios[side] << launches[0].residentMiB / launches[side].residentMiB;
        }
        note(QStringLiteral("start-up round %1: ").arg(round + 1) + figures.join(QStringLiteral(", ")));
    }

    const auto milliseconds = [&](int side) { return formatMilliseconds(median(times[side])); };
    const auto mebibytes = [&](int side) { return QStringLiteral("%1 MiB").arg(median(memory[side]), 0, 'f', 1); };
    const auto ratio = [](const QList<double>& ratios, const QString& peer) {
        return QStringLiteral("program/%1 %2").arg(peer, formatRatio(median(ratios)));
    };
    printRow({what, milliseconds(0), QStringLiteral("empty window: ") + milliseconds(1),
              ratio(timeRatios[1], QStringLiteral("empty")), QStringLiteral("≤ 1.5"), median(timeRatios[1]) <= 1.5});
    printRow({what + QStringLiteral(", against a window with one label"), milliseconds(0),
              QStringLiteral("one label: ") + milliseconds(2), ratio(timeRatios[2], QStringLiteral("label")),
              QStringLiteral("for information"), std::nullopt});
    const QString memoryWhat = QStringLiteral("Idle memory after start-up (VmRSS, %1)").arg(platform);
    printRow({memoryWhat, mebibytes(0), QStringLiteral("empty window: ") + mebibytes(1),
              ratio(memoryRatios[1], QStringLiteral("empty")), QStringLiteral("≤ 1.5"), median(memoryRatios[1]) <= 1.5});
    printRow({memoryWhat + QStringLiteral(", against a window with one label"), mebibytes(0),
              QStringLiteral("one label: ") + mebibytes(2), ratio(memoryRatios[2], QStringLiteral("label")),
              QStringLiteral("for information"), std::nullopt});
    return 0;
}
