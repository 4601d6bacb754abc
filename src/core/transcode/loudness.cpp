#include "core/transcode/loudness.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The target (see loudness.h), and its integrated loudness alone.
constexpr double targetIntegrated = -14.0;
const QString targetOptions = QStringLiteral("I=-14:TP=-1:LRA=11");

// The ranges loudnorm takes for the measured figures (ffmpeg -h filter=loudnorm): one figure
// outside its range and ffmpeg refuses the whole filter, so the encode fails.
struct FigureRange {
    double lowest;
    double highest;

    double clamped(double value) const { return std::clamp(value, lowest, highest); }
};
constexpr FigureRange integratedRange { -99.0, 0.0 };
constexpr FigureRange truePeakRange { -99.0, 99.0 };
constexpr FigureRange loudnessRangeRange { 0.0, 99.0 };
constexpr FigureRange thresholdRange { -99.0, 0.0 };

// How far the true peak of decoded music lies above its sample peak at 44.1 or 48 kHz, at most
// in practice (a fraction of a decibel for most songs, more for hard-clipped masters).
constexpr double truePeakMargin = 1.0;

// ebur128 reports anything this quiet as silence.
constexpr double silenceLoudness = -70.0;

QString figureText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

QStringList loudnessMeasuringArguments(const QString& inputPath)
{
    // The per-frame lines go to the verbose level, which the log does not show: only the summary
    // and the progress reports are printed.
    return { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
        QStringLiteral("file:") + inputPath, QStringLiteral("-vn"), QStringLiteral("-af"),
        QStringLiteral("ebur128=peak=sample:framelog=verbose"), QStringLiteral("-f"), QStringLiteral("null"),
        QStringLiteral("-") };
}

std::optional<LoudnessMeasurement> parseLoudnessLog(const QString& log)
{
    // "[Parsed_ebur128_0 @ 0x...] Summary:" then the integrated loudness with its threshold, the
    // loudness range (its own threshold and bounds follow) and the peak, one figure a line.
    static const QRegularExpression summary(QStringLiteral(
        R"(\[Parsed_ebur128_\d+ @ [^\]]*\] Summary:\s*Integrated loudness:\s*I:\s*(\S+) LUFS\s*Threshold:\s*(\S+) LUFS)"
        R"(\s*Loudness range:\s*LRA:\s*(\S+) LU\s*Threshold:[^\n]*\n\s*LRA low:[^\n]*\n\s*LRA high:[^\n]*\n)"
        R"(\s*Sample peak:\s*Peak:\s*(\S+) dBFS)"));
    QRegularExpressionMatchIterator matches = summary.globalMatch(log);
    QRegularExpressionMatch last;
    while (matches.hasNext())
        last = matches.next();
    if (!last.hasMatch())
        return std::nullopt;
    double figures[4] = {};
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        figures[index] = last.captured(index + 1).toDouble(&ok);
        if (!ok || !std::isfinite(figures[index]))
            return std::nullopt;
    }
    if (figures[0] <= silenceLoudness)
        return std::nullopt;
    return LoudnessMeasurement { figures[0], figures[3], figures[2], figures[1] };
}

QString loudnessNormalisingFilter(const LoudnessMeasurement& measured)
{
    // Audio above 0 LUFS (floating-point samples far beyond full scale) is louder than loudnorm
    // can be told of: a plain gain first brings it to the target, and loudnorm is given the
    // figures of what it then receives. Every gain moves the loudness, peak and gate alike and
    // leaves the range as it was.
    const double gain
        = measured.inputIntegrated > integratedRange.highest ? targetIntegrated - measured.inputIntegrated : 0.0;
    const QString normalising
        = QStringLiteral("loudnorm=%1:measured_I=%2:measured_TP=%3:measured_LRA=%4:measured_thresh=%5"
                         ":linear=true:print_format=summary")
              .arg(targetOptions, figureText(integratedRange.clamped(measured.inputIntegrated + gain)),
                  figureText(truePeakRange.clamped(measured.inputPeak + truePeakMargin + gain)),
                  figureText(loudnessRangeRange.clamped(measured.inputRange)),
                  figureText(thresholdRange.clamped(measured.inputThreshold + gain)));
    if (gain == 0.0)
        return normalising;
    return QStringLiteral("volume=%1dB,").arg(figureText(gain)) + normalising;
}
