// Ten rows, each a 60-second clip on the fake video service, converted to MP3 at 128 kbit/s: the
// program's batch run (headless, with its real resolver step: yt-dlp behind a wrapper that maps
// the pages to the loopback media) with its default number of conversions at once and with one
// at a time, against yt-dlp -x run once per item, as the GUI front-ends of yt-dlp run it, one
// item at a time and four at a time. The sides take turns; medians of the repeats are reported.
// Then thirty rows, the default against yt-dlp four at a time, to show how it scales.

#include "batchsides.h"
#include "benchmedia.h"
#include "figures.h"
#include "serviceprocess.h"

#include "core/settings/usersettings.h"
#include "environment/testenvironment.h"

#include <QCoreApplication>

namespace {

constexpr int fewRowCount = 10;
constexpr int manyRowCount = 30;
constexpr int clipSeconds = 60;
constexpr int repeats = 3;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what
        = QStringLiteral("Batch: %1 × %2 s clip → MP3 128 kbit/s, wall").arg(fewRowCount).arg(clipSeconds);
    const QString clip = cachedToneClip(clipSeconds);
    if (clip.isEmpty() || realYtDlp().isEmpty()) {
        printFailure(what, QStringLiteral("ffmpeg or yt-dlp is missing"));
        return 1;
    }
    TestEnvironment env;
    const int defaultAtOnce = env.userSettings().conversionsAtOnce();
    QStringList media;
    for (int row = 0; row < manyRowCount; ++row)
        media << QStringLiteral("--media") << QStringLiteral("http://127.0.0.1/media/%1.m4a=%2").arg(benchClipId(row), clip);
    ServiceProcess service;
    if (!service.start(media) || !installResolverWrapper(env.programFolder(), service.url(QStringLiteral("/media/")))) {
        printFailure(what, QStringLiteral("cannot start the fake video service or install the resolver"));
        return 1;
    }

    const QString program = QStringLiteral("program, %1 at once (default)").arg(defaultAtOnce);
    const QList<QList<double>> seconds = takeTurns(what,
        { program, QStringLiteral("program, 1 at once"), QStringLiteral("yt-dlp one at a time"),
            QStringLiteral("yt-dlp four at a time") },
        {
            [&](QString& problem) { return runProgramBatch(env, fewRowCount, defaultAtOnce, problem); },
            [&](QString& problem) { return runProgramBatch(env, fewRowCount, 1, problem); },
            [&](QString& problem) { return runYtDlpBatch(env, service, fewRowCount, 1, problem); },
            [&](QString& problem) { return runYtDlpBatch(env, service, fewRowCount, 4, problem); },
        },
        repeats);
    if (seconds.isEmpty())
        return 1;
    const auto row = [&](const QString& label, int side, int peer, const QString& peerName, double target) {
        const double ratio = medianRatio(seconds.at(side), seconds.at(peer));
        printRow({ label, formatSeconds(median(seconds.at(side))),
            peerName + QStringLiteral(": ") + formatSeconds(median(seconds.at(peer))),
            QStringLiteral("program/yt-dlp %1").arg(formatRatio(ratio)), QStringLiteral("≤ %1").arg(target),
            ratio <= target });
    };
    row(what + QStringLiteral(", %1 at once (default), against yt-dlp four at a time").arg(defaultAtOnce), 0, 3,
        QStringLiteral("yt-dlp four at a time"), 0.8);
    row(what + QStringLiteral(", %1 at once (default), against yt-dlp one at a time").arg(defaultAtOnce), 0, 2,
        QStringLiteral("yt-dlp one at a time"), 0.5);
    row(what + QStringLiteral(", 1 at once, against yt-dlp one at a time"), 1, 2,
        QStringLiteral("yt-dlp one at a time"), 0.7);

    const QString many
        = QStringLiteral("Batch: %1 × %2 s clip → MP3 128 kbit/s, wall").arg(manyRowCount).arg(clipSeconds);
    const QList<QList<double>> manySeconds = takeTurns(many, { program, QStringLiteral("yt-dlp four at a time") },
        {
            [&](QString& problem) { return runProgramBatch(env, manyRowCount, defaultAtOnce, problem); },
            [&](QString& problem) { return runYtDlpBatch(env, service, manyRowCount, 4, problem); },
        },
        1);
    if (manySeconds.isEmpty())
        return 1;
    const double manyRatio = medianRatio(manySeconds.at(0), manySeconds.at(1));
    printRow({ many + QStringLiteral(", %1 at once (default), against yt-dlp four at a time").arg(defaultAtOnce),
        formatSeconds(median(manySeconds.at(0))),
        QStringLiteral("yt-dlp four at a time: ") + formatSeconds(median(manySeconds.at(1))),
        QStringLiteral("program/yt-dlp %1").arg(formatRatio(manyRatio)), QStringLiteral("for information"),
        std::nullopt });
    return 0;
}
