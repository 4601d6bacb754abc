// The cost per row of the music steps, against the row without them, on a 5-minute clip with the
// program's default encoder settings (MP3): the loudness measuring pass against a plain decode of
// the same clip (its bound: one extra decode), the encode with the loudness filter against the
// plain encode, the cover (ffmpeg cutting a 1280 x 720 thumbnail to its centre square, then the
// tag writer putting title, artist, album and that cover in) against the encode, and the whole
// row with both steps against the plain row. CPU time (user + system) of ffmpeg, and of this
// process for the tag writer, the median of three runs each.

#include "benchmedia.h"
#include "figures.h"
#include "toolprocess.h"

#include "core/music/audiotags.h"
#include "core/music/coverart.h"
#include "core/transcode/loudness.h"
#include "core/transcode/transcodercommand.h"
#include "media/mediaclips.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr int clipSeconds = 5 * 60;
constexpr int rounds = 3;
constexpr int toolTimeLimitMs = 240000;

// The median CPU time of ffmpeg over the rounds; nothing when a run failed (problem says why).
std::optional<double> medianCpu(const QString& ffmpeg, const QStringList& arguments, QString& problem, QByteArray* log = nullptr)
{
    QList<double> cpu;
    for (int round = 0; round < rounds; ++round) {
        const ToolOutcome outcome = runTool({ ffmpeg, arguments }, toolTimeLimitMs);
        if (!outcome.ok) {
            problem = outcome.problem;
            return std::nullopt;
        }
        cpu << outcome.cpuSeconds;
        if (log != nullptr)
            *log = outcome.outputs.value(0);
    }
    return median(cpu);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The median CPU time of this process over the rounds of work; false from work stops them.
template <typename Work>
std::optional<double> medianSelfCpu(Work work)
{
    QList<double> cpu;
    for (int round = 0; round < rounds; ++round) {
        const double before = selfCpuSeconds();
        if (!work())
            return std::nullopt;
        cpu << selfCpuSeconds() - before;
    }
    return median(cpu);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString what = QStringLiteral("Music row: 5 min clip → MP3");
    // A thumbnail as YouTube serves one, cut into the cover as a row does.
    const QString thumbnail = folder.filePath(QStringLiteral("maxresdefault.jpg"));
    const QString coverPath = folder.filePath(QStringLiteral("cover.jpg"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString clip = makePicture(thumbnail, 1280, 720) ? cachedToneClip(clipSeconds) : QString();
    if (clip.isEmpty() || ffmpeg.isEmpty()) {
        printFailure(what, QStringLiteral("ffmpeg is missing"));
        return 1;
    }
    const QString output = folder.filePath(QStringLiteral("out.mp3"));
    const QStringList decode { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"), clip,
        QStringLiteral("-vn"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") };

    QString problem;
    QByteArray measuringLog;
    const std::optional<double> decodeCpu = medianCpu(ffmpeg, decode, problem);
    const std::optional<double> measuringCpu
        = medianCpu(ffmpeg, loudnessMeasuringArguments(clip), problem, &measuringLog);
    const std::optional<LoudnessMeasurement> measured = parseLoudnessLog(QString::fromUtf8(measuringLog));
    const std::optional<double> encodeCpu
        = medianCpu(ffmpeg, transcoderArguments(EncoderSettings(), clip, output), problem);
    std::optional<double> normalisedCpu;
    if (measured)
        normalisedCpu
            = medianCpu(ffmpeg, transcoderArguments(EncoderSettings(), clip, output, loudnessNormalisingFilter(*measured)), problem);
    const std::optional<double> coverCpu = medianCpu(ffmpeg, CoverArtMaker::arguments(thumbnail, coverPath), problem);
    const QByteArray cover = fileBytes(coverPath);
    if (!decodeCpu || !measuringCpu || !encodeCpu || !normalisedCpu || !coverCpu || cover.isEmpty()) {
        printFailure(what, measured ? problem : QStringLiteral("the measuring pass gave no figures"));
        return 1;
    }

    const TrackInfo track { QStringLiteral("Quiet Harbour"), QStringLiteral("Orla Finch"),
        QStringLiteral("Harbour Songs"), 2024, 3, QStringLiteral("https://www.youtube.com/watch?v=bench") };
    TagWriteResult tagging;
    const std::optional<double> taggingCpu = medianSelfCpu([&] {
        tagging = writeAudioTags(output, track, cover);
        return !tagging.failed();
    });
    if (!taggingCpu) {
        printFailure(what, tagging.message);
        return 1;
    }
    const double coverAndTags = *coverCpu + *taggingCpu;
    const double musicRow = *measuringCpu + *normalisedCpu + coverAndTags;

    const double measuringRatio = *measuringCpu / *decodeCpu;
    printRow({ what + QStringLiteral(", loudness measuring pass (CPU)"), formatSeconds(*measuringCpu),
        QStringLiteral("plain decode: ") + formatSeconds(*decodeCpu),
        QStringLiteral("measuring/decode ") + formatRatio(measuringRatio),
        QStringLiteral("≤ 2 (one extra decode)"), measuringRatio <= 2.0 });
    printRow({ what + QStringLiteral(", encode with the loudness filter (CPU)"), formatSeconds(*normalisedCpu),
        QStringLiteral("plain encode: ") + formatSeconds(*encodeCpu),
        QStringLiteral("row with normalising/without ") + formatRatio((*measuringCpu + *normalisedCpu) / *encodeCpu),
        QStringLiteral("for information"), std::nullopt });
    printRow({ what + QStringLiteral(", cover cut and tags written (CPU)"),
        formatMilliseconds(coverAndTags * 1000) + QStringLiteral(" (cover ") + formatMilliseconds(*coverCpu * 1000)
            + QStringLiteral(", tags ") + formatMilliseconds(*taggingCpu * 1000) + u')',
        QStringLiteral("plain encode: ") + formatSeconds(*encodeCpu),
        QStringLiteral("cover and tags/encode ") + formatRatio(coverAndTags / *encodeCpu), QStringLiteral("for information"),
        std::nullopt });
    printRow({ what + QStringLiteral(", whole row with loudness and cover (CPU)"), formatSeconds(musicRow),
        QStringLiteral("plain row: ") + formatSeconds(*encodeCpu),
        QStringLiteral("with/without ") + formatRatio(musicRow / *encodeCpu), QStringLiteral("for information"),
        std::nullopt });
    return 0;
}
