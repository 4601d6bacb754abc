/*
 * Runs the two sides of the batch benchmarks and sets them against each other. runProgramBatch
 * drives the program's BatchRun over job rows, and runYtDlpBatch hands one yt-dlp command per clip
 * to runTools; each returns wall seconds, or -1 with a problem. takeTurns calls such sides round
 * by round, switching their order, and medianRatio turns the paired rounds into one ratio. Both
 * sides take their clips from benchClipId.
 */
#include "batchsides.h"

#include "benchmedia.h"
#include "figures.h"
#include "serviceprocess.h"
#include "toolprocess.h"

#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "core/settings/batchrunsettings.h"
#include "environment/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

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

// An empty output folder, with a trailing separator.
QString emptyFolder(const QString& path)
{
    // Clears files from any earlier run, so the MP3 count later sees only this run's output.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    // Callers add file names or yt-dlp's output template straight after the folder, hence the
    // separator.
    return path + u'/';
}

qsizetype mp3Count(const QString& folder)
{
    // Only plain files ending in .mp3 directly in the folder count.
    return QDir(folder).entryList({ QStringLiteral("*.mp3") }, QDir::Files).size();
}

} // namespace

QString benchClipId(int row)
{
    return QStringLiteral("clip%1").arg(row + 1);
}

double runProgramBatch(TestEnvironment& env, int rows, int atOnce, QString& problem)
{
    const QString output = emptyFolder(env.rootFolder() + QStringLiteral("program-out"));
    JobListModel jobs(env.texts());
    // Row N gets the page of clipN and the title "Clip N".
    for (int row = 0; row < rows; ++row)
        jobs.appendJob(videoPageAddress(benchClipId(row)), QStringLiteral("Clip %1").arg(row + 1));
    Mp3At128k settings(output, atOnce);
    BatchRun run(env.services(), jobs, settings);
    // The spy exists before start(), so a finished signal sent early is still caught.
    QSignalSpy finished(&run, &BatchRun::finished);
    QElapsedTimer wall;
    wall.start();
    run.start();
    if (!finished.wait(sideTimeLimitMs)) {
        // On time-out the run is asked to stop and given up to 10 s more to end.
        run.requestStop();
        finished.wait(10000);
        problem = QStringLiteral("the batch run did not end in time");
        return -1;
    }
    // The time is taken before the checks, so checking rows and files is not part of it.
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    for (int row = 0; row < rows; ++row) {
        const JobListModel::Job& job = jobs.job(row);
        // A row that did not reach Completed fails the side with its status text and details.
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

double runYtDlpBatch(const TestEnvironment& env, const ServiceProcess& service, int rows, int parallel, QString& problem)
{
    const QString output = emptyFolder(env.rootFolder() + QStringLiteral("yt-dlp-out"));
    QList<Command> items;
    for (int row = 0; row < rows; ++row) {
        // Each command extracts audio to 128K MP3, named after the clip's title, straight from the
        // clip's media address on the service, with no page to resolve.
        items.append({ realYtDlp(),
            { QStringLiteral("-x"), QStringLiteral("--audio-format"), QStringLiteral("mp3"),
                QStringLiteral("--audio-quality"), QStringLiteral("128K"), QStringLiteral("-o"),
                output + QStringLiteral("%(title)s.%(ext)s"),
                service.url(QStringLiteral("/media/%1.m4a").arg(benchClipId(row))).toString() } });
    }
    // At most parallel commands run at once, and all of them together are held to the side's time
    // limit.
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

QList<QList<double>> takeTurns(
    const QString& what, const QStringList& names, const QList<std::function<double(QString&)>>& sides, int rounds)
{
    QList<QList<double>> seconds(sides.size());
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype turn = 0; turn < sides.size(); ++turn) {
            // With sides A and B, even rounds run A then B and odd rounds B then A, so each side
            // goes first equally often over an even number of rounds.
            const qsizetype side = round % 2 == 0 ? turn : sides.size() - 1 - turn;
            QString problem;
            const double taken = sides.at(side)(problem);
            // The first failure prints its row and discards every round measured so far.
            if (taken < 0) {
                printFailure(what, names.at(side) + QStringLiteral(": ") + problem);
                return {};
            }
            note(QStringLiteral("batch round %1: %2 %3").arg(round + 1).arg(names.at(side), formatSeconds(taken)));
            // Times are kept by side, not by turn, so seconds[i] belongs to names[i].
            seconds[side].append(taken);
        }
    }
    return seconds;
}

double medianRatio(const QList<double>& a, const QList<double>& b)
{
    QList<double> ratios;
    // Ratios are taken round by round, then their median: a {10, 12} over b {5, 4} gives ratios 2
    // and 3, median 2.5.
    for (qsizetype round = 0; round < a.size(); ++round)
        ratios.append(a.at(round) / b.at(round));
    return median(ratios);
}
