// The cost per row of the music steps, against the row without them, on a 5-minute clip with the
// program's default encoder settings (MP3): the loudness measuring pass against a plain decode of
// the same clip (its bound: one extra decode), the encode with the loudness filter against the
// plain encode, and the tag writer (title, artist, album, a 720 x 720 cover) against the encode.
// CPU time of ffmpeg (user + system), the median of three runs each; the tag writer's own time.

#include "benchmedia.h"
#include "figures.h"
#include "toolprocess.h"

#include "core/conversion/audiotags.h"
#include "core/conversion/loudness.h"
#include "core/conversion/transcodercommand.h"
#include "media/mediaclips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

// A cover as the program embeds one: a 720 x 720 JPEG. Empty when ffmpeg could not make it.
QByteArray coverJpeg(const QString& folder)
{
    const QString path = folder + QStringLiteral("/cover.jpg");
    QFile file(path);
    return makePicture(path, 720, 720) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString what = QStringLiteral("Music row: 5 min clip → MP3");
    const QByteArray cover = coverJpeg(folder.path());
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString clip = cover.isEmpty() ? QString() : cachedToneClip(clipSeconds);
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
    const std::optional<double> normalisedCpu = measured
        ? medianCpu(ffmpeg, transcoderArguments(EncoderSettings(), clip, output, loudnessNormalisingFilter(*measured)), problem)
        : std::nullopt;
    if (!decodeCpu || !measuringCpu || !encodeCpu || !normalisedCpu) {
        printFailure(what, measured ? problem : QStringLiteral("the measuring pass gave no figures"));
        return 1;
    }

    const TrackInfo track { QStringLiteral("Quiet Harbour"), QStringLiteral("Orla Finch"),
        QStringLiteral("Harbour Songs"), 2024, 3, QStringLiteral("https://www.youtube.com/watch?v=bench") };
    QList<double> taggingMs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const TagWriteResult result = writeAudioTags(output, track, cover);
        taggingMs << double(clock.nsecsElapsed()) / 1e6;
        if (result.failed()) {
            printFailure(what, result.message);
            return 1;
        }
    }

    const double measuringRatio = *measuringCpu / *decodeCpu;
    printRow({ what + QStringLiteral(", loudness measuring pass (CPU)"), formatSeconds(*measuringCpu),
        QStringLiteral("plain decode: ") + formatSeconds(*decodeCpu),
        QStringLiteral("measuring/decode ") + formatRatio(measuringRatio),
        QStringLiteral("≤ 2 (one extra decode)"), measuringRatio <= 2.0 });
    printRow({ what + QStringLiteral(", encode with the loudness filter (CPU)"), formatSeconds(*normalisedCpu),
        QStringLiteral("plain encode: ") + formatSeconds(*encodeCpu),
        QStringLiteral("row with normalising/without ") + formatRatio((*measuringCpu + *normalisedCpu) / *encodeCpu),
        QStringLiteral("for information"), std::nullopt });
    printRow({ what + QStringLiteral(", tags and cover written"), formatMilliseconds(median(taggingMs)),
        QStringLiteral("plain encode: ") + formatSeconds(*encodeCpu),
        QStringLiteral("tagging/encode ") + formatRatio(median(taggingMs) / 1000 / *encodeCpu),
        QStringLiteral("for information"), std::nullopt });
    return 0;
}
