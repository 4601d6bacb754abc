// Ten rows, each a 60-second clip on the fake video service, converted to MP3 at 128 kbit/s: the
// program's batch run (headless, with its real resolver step: yt-dlp behind a wrapper that maps
// the pages to the loopback media) with its default number of conversions at once and with one
// at a time, against yt-dlp -x run once per item, as the GUI front-ends of yt-dlp run it, one
// item at a time and four at a time. The sides take turns; medians of the repeats are reported.
// Then thirty rows, the default against yt-dlp four at a time, to show how it scales.

#include "benchmedia.h"
#include "figures.h"
#include "serviceprocess.h"
#include "toolprocess.h"

#include "core/conversion/batchrun.h"
#include "core/settings/batchrunsettings.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "window/recordingsound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

namespace {

constexpr int fewRowCount = 10;
constexpr int manyRowCount = 30;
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
    // yt-dlp alone gets no cookies either.
    CookieSource cookieSource() const override { return {}; }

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

// The program's side: a batch run over the rows. Wall seconds, or -1 with the problem.
double runProgram(TestEnvironment& env, int rows, int atOnce, QString& problem)
{
    const QString output = emptyFolder(env.rootFolder() + QStringLiteral("program-out"));
    JobListModel jobs(env.texts());
    for (int row = 0; row < rows; ++row)
        jobs.appendJob(videoPageAddress(rowId(row)), QStringLiteral("Clip %1").arg(row + 1));
    Mp3At128k settings(output, atOnce);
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
    for (int row = 0; row < rows; ++row) {
        const JobListModel::Job& job = jobs.job(row);
        if (job.stage.kind != RowStage::Kind::Completed) {
            problem = QStringLiteral("row %1: %2 %3").arg(row + 1).arg(job.statusText, job.stage.details);
            return -1;
        }
    }
    if (mp3Count(output) != rows) {
        problem = QStringLiteral("%1 MP3 files instead of %2").arg(mp3Count(output)).arg(rows);
        return -1;
    }
    return seconds;
}

// yt-dlp's side: one yt-dlp -x per item, parallel at a time. Wall seconds, or -1 with the problem.
double runYtDlp(const TestEnvironment& env, const ServiceProcess& service, int rows, int parallel, QString& problem)
{
    const QString output = emptyFolder(env.rootFolder() + QStringLiteral("yt-dlp-out"));
    QList<Command> items;
    for (int row = 0; row < rows; ++row) {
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
    if (mp3Count(output) != rows) {
        problem = QStringLiteral("%1 MP3 files instead of %2").arg(mp3Count(output)).arg(rows);
        return -1;
    }
    return outcome.wallSeconds;
}

// Runs the sides in turns, in the reverse order every other round; the seconds of each side per
// round, or an empty list after a failure (printed).
QList<QList<double>> takeTurns(
    const QString& what, const QStringList& names, const QList<std::function<double(QString&)>>& sides, int rounds)
{
    QList<QList<double>> seconds(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype turn = 0; turn < sides.size(); ++turn) {
            const qsizetype side = round % 2 == 0 ? turn : sides.size() - 1 - turn;
            QString problem;
            const double taken = sides.at(side)(problem);
            if (taken < 0) {
                printFailure(what, names.at(side) + QStringLiteral(": ") + problem);
                return {};
            }
            note(QStringLiteral("batch round %1: %2 %3").arg(round + 1).arg(names.at(side), formatSeconds(taken)));
            seconds[side].append(taken);
        }
    }
    return seconds;
}

// The median of side a's time over side b's, round by round.
double medianRatio(const QList<double>& a, const QList<double>& b)
{
    QList<double> ratios;
    for (qsizetype round = 0; round < a.size(); ++round)
        ratios.append(a.at(round) / b.at(round));
    return median(ratios);
}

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
        media << QStringLiteral("--media") << QStringLiteral("http://127.0.0.1/media/%1.m4a=%2").arg(rowId(row), clip);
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
            [&](QString& problem) { return runProgram(env, fewRowCount, defaultAtOnce, problem); },
            [&](QString& problem) { return runProgram(env, fewRowCount, 1, problem); },
            [&](QString& problem) { return runYtDlp(env, service, fewRowCount, 1, problem); },
            [&](QString& problem) { return runYtDlp(env, service, fewRowCount, 4, problem); },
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
            [&](QString& problem) { return runProgram(env, manyRowCount, defaultAtOnce, problem); },
            [&](QString& problem) { return runYtDlp(env, service, manyRowCount, 4, problem); },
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
