// Ten rows, each a 60-second clip on the fake video service, converted to MP3 at 128 kbit/s: the
// program's batch run (headless, with its real resolver step: yt-dlp behind a wrapper that maps
// the page to the loopback media) against yt-dlp -x run once per item, as the GUI front-ends of
// yt-dlp run it, one item at a time and four at a time. The sides take turns; medians of the
// repeats are reported.

#include "benchmedia.h"
#include "figures.h"
#include "serviceprocess.h"
#include "toolprocess.h"

#include "core/conversion/batchrun.h"
#include "core/conversion/batchrunsettings.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "window/recordingsound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

namespace {

constexpr int rowCount = 10;
constexpr int clipSeconds = 60;
constexpr int repeats = 3;
constexpr int sideTimeLimitMs = 300000;

// MP3 at 128 kbit/s and the clip's own 44.1 kHz, no volume change: what yt-dlp -x does.
class Mp3At128k final : public BatchRunSettings {
public:
    Mp3At128k(QString folder, int atOnce)
        : m_folder(std::move(folder))
        , m_atOnce(atOnce)
    {
    }
    QString outputFolder() const override { return m_folder; }
    EncoderSettings encoderSettings() const override { return { 0, 4, 1, 0 }; }
    int conversionsAtOnce() const override { return m_atOnce; }
    bool powerOffWhenDone() const override { return false; }
    bool playSoundWhenDone() const override { return false; }

private:
    QString m_folder;
    int m_atOnce;
};

QString rowId(int row)
{
    return QStringLiteral("clip%1").arg(row + 1);
}

// An empty output folder, with a trailing separator.
QString emptyFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path + u'/';
}

qsizetype mp3Count(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.mp3") }, QDir::Files).size();
}

// The program's side: a batch run over the ten rows. Wall seconds, or -1 with the problem.
double runProgram(TestEnvironment& env, QString& problem)
{
    const QString output = emptyFolder(env.rootFolder() + QStringLiteral("program-out"));
    JobListModel jobs;
    for (int row = 0; row < rowCount; ++row)
        jobs.appendJob(
            videoPageAddress(rowId(row)), QStringLiteral("Clip %1").arg(row + 1), QStringLiteral("Ready..."));
    Mp3At128k settings(output);
    RecordingSound sound;
    BatchRun run(env.services(), jobs, settings, sound);
    QSignalSpy finished(&run, &BatchRun::finished);
    QElapsedTimer wall;
    wall.start();
    run.start();
    if (!finished.wait(sideTimeLimitMs)) {
        run.requestStop();
        finished.wait(10000);
        problem = QStringLiteral("the batch run did not end in time");
        return -1;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    for (int row = 0; row < rowCount; ++row) {
        if (jobs.job(row).status != u"Completed!") {
            problem = QStringLiteral("row %1: %2 %3").arg(row + 1).arg(jobs.job(row).status, jobs.job(row).detail);
            return -1;
        }
    }
    if (mp3Count(output) != rowCount) {
        problem = QStringLiteral("%1 MP3 files instead of %2").arg(mp3Count(output)).arg(rowCount);
        return -1;
    }
    return seconds;
}

// yt-dlp's side: one yt-dlp -x per item, parallel at a time. Wall seconds, or -1 with the problem.
double runYtDlp(const TestEnvironment& env, const ServiceProcess& service, int parallel, QString& problem)
{
    const QString output = emptyFolder(env.rootFolder() + QStringLiteral("yt-dlp-out"));
    QList<Command> items;
    for (int row = 0; row < rowCount; ++row) {
        items.append({ realYtDlp(),
            { QStringLiteral("-x"), QStringLiteral("--audio-format"), QStringLiteral("mp3"),
                QStringLiteral("--audio-quality"), QStringLiteral("128K"), QStringLiteral("-o"),
                output + QStringLiteral("%(title)s.%(ext)s"),
                service.url(QStringLiteral("/media/%1.m4a").arg(rowId(row))).toString() } });
    }
    const ToolOutcome outcome = runTools(items, parallel, sideTimeLimitMs);
    if (!outcome.ok) {
        problem = outcome.problem;
        return -1;
    }
    if (mp3Count(output) != rowCount) {
        problem = QStringLiteral("%1 MP3 files instead of %2").arg(mp3Count(output)).arg(rowCount);
        return -1;
    }
    return outcome.wallSeconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what = QStringLiteral("Batch: %1 × %2 s clip → MP3 128 kbit/s, wall").arg(rowCount).arg(clipSeconds);
    const QString clip = cachedToneClip(clipSeconds);
    if (clip.isEmpty() || realYtDlp().isEmpty()) {
        printFailure(what, QStringLiteral("ffmpeg or yt-dlp is missing"));
        return 1;
    }
    TestEnvironment env;
    QStringList media;
    for (int row = 0; row < rowCount; ++row)
        media << QStringLiteral("--media") << QStringLiteral("http://127.0.0.1/media/%1.m4a=%2").arg(rowId(row), clip);
    ServiceProcess service;
    if (!service.start(media) || !installResolverWrapper(env.programFolder(), service.url(QStringLiteral("/media/")))) {
        printFailure(what, QStringLiteral("cannot start the fake video service or install the resolver"));
        return 1;
    }

    // The three sides take turns, in the reverse order every other round.
    const QStringList names { QStringLiteral("program"), QStringLiteral("yt-dlp one at a time"),
        QStringLiteral("yt-dlp four at a time") };
    const std::function<double(QString&)> sides[] = {
        [&](QString& problem) { return runProgram(env, problem); },
        [&](QString& problem) { return runYtDlp(env, service, 1, problem); },
        [&](QString& problem) { return runYtDlp(env, service, 4, problem); },
    };
    QList<double> seconds[3];
    QList<double> ratioOne;
    QList<double> ratioFour;
    for (int round = 0; round < repeats; ++round) {
        double thisRound[3] = {};
        for (int turn = 0; turn < 3; ++turn) {
            const int side = round % 2 == 0 ? turn : 2 - turn;
            QString problem;
            thisRound[side] = sides[side](problem);
            if (thisRound[side] < 0) {
                printFailure(what, names.at(side) + QStringLiteral(": ") + problem);
                return 1;
            }
            Note(QStringLiteral("batch round %1: %2 %3")
                     .arg(round + 1)
                     .arg(names.at(side), formatSeconds(thisRound[side])));
            seconds[side].append(thisRound[side]);
        }
        ratioOne.append(thisRound[0] / thisRound[1]);
        ratioFour.append(thisRound[0] / thisRound[2]);
    }

    printRow({ what, formatSeconds(median(seconds[0])),
        QStringLiteral("yt-dlp one at a time: ") + formatSeconds(median(seconds[1])),
        QStringLiteral("program/yt-dlp %1").arg(formatRatio(median(ratioOne))), QStringLiteral("≤ 1.0"),
        median(ratioOne) <= 1.0 });
    printRow({ what + QStringLiteral(", yt-dlp four at a time"), formatSeconds(median(seconds[0])),
        QStringLiteral("yt-dlp four at a time: ") + formatSeconds(median(seconds[2])),
        QStringLiteral("program/yt-dlp %1").arg(formatRatio(median(ratioFour))), QStringLiteral("for information"),
        std::nullopt });
    return 0;
}
