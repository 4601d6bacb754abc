// Ten rows, each a 60-second clip, converted to MP3 at 128 kbit/s from a media host that holds
// each connection to 256 KiB/s, as video hosts often do: the line is faster than one connection,
// so how many downloads run side by side decides the wall time. The program's batch run with its
// defaults against yt-dlp -x four at a time on the same host; the sides take turns and the
// medians of the repeats are reported.

#include "batchsides.h"
#include "benchmedia.h"
#include "figures.h"
#include "serviceprocess.h"

#include "core/settings/usersettings.h"
#include "environment/testenvironment.h"

#include <QCoreApplication>

namespace {

constexpr int rowCount = 10;
constexpr int clipSeconds = 60;
constexpr int repeats = 3;
constexpr int connectionBytesPerSecond = 256 * 1024;
constexpr int ytDlpAtOnce = 4;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what = QStringLiteral("Batch from a host holding each connection to %1 KiB/s: %2 × %3 s clip → MP3 "
                                        "128 kbit/s, wall, defaults, against yt-dlp four at a time")
                             .arg(connectionBytesPerSecond / 1024)
                             .arg(rowCount)
                             .arg(clipSeconds);
    const QString clip = cachedToneClip(clipSeconds);
    if (clip.isEmpty() || realYtDlp().isEmpty()) {
        printFailure(what, QStringLiteral("ffmpeg or yt-dlp is missing"));
        return 1;
    }
    TestEnvironment env;
    QStringList options { QStringLiteral("--connection-rate"), QString::number(connectionBytesPerSecond) };
    for (int row = 0; row < rowCount; ++row)
        options << QStringLiteral("--media")
                << QStringLiteral("http://127.0.0.1/media/%1.m4a=%2").arg(benchClipId(row), clip);
    ServiceProcess service;
    if (!service.start(options) || !installResolverWrapper(env.programFolder(), service.url(QStringLiteral("/media/")))) {
        printFailure(what, QStringLiteral("cannot start the fake video service or install the resolver"));
        return 1;
    }

    const int defaultAtOnce = env.userSettings().conversionsAtOnce();
    const QStringList names { QStringLiteral("program, defaults"), QStringLiteral("yt-dlp four at a time") };
    const QList<QList<double>> seconds = takeTurns(what, names,
        {
            [&](QString& problem) { return runProgramBatch(env, rowCount, defaultAtOnce, problem); },
            [&](QString& problem) { return runYtDlpBatch(env, service, rowCount, ytDlpAtOnce, problem); },
        },
        repeats);
    if (seconds.isEmpty())
        return 1;
    const double ratio = medianRatio(seconds.at(0), seconds.at(1));
    constexpr double target = 0.8;
    printRow({ what, formatSeconds(median(seconds.at(0))),
        names.at(1) + QStringLiteral(": ") + formatSeconds(median(seconds.at(1))),
        QStringLiteral("program/yt-dlp %1").arg(formatRatio(ratio)), QStringLiteral("≤ %1").arg(target),
        ratio <= target });
    return 0;
}
