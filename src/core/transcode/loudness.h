#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Loudness normalisation in two passes (EBU R128): a first run measures the input, a second one
// applies ffmpeg's loudnorm filter with those figures, so the whole song is made louder or softer
// by one gain (linear mode) rather than compressed as a one-pass run would. The target is what
// music services play at: -14 LUFS integrated, a true peak of at most -1 dBTP, a loudness range
// of 11 LU.
//
// The measuring pass uses the ebur128 filter with sample peaks, at the input's own rate: it costs
// about one more decode of the audio. loudnorm's own measuring pass (and ebur128's true peak)
// oversample to 192 kHz and cost several times that. The sample peak can lie below the true peak
// between samples; the margin below covers that, so linear mode is chosen only where the gain
// keeps the true peak under the target. Otherwise loudnorm's limiter holds it there.

// What the measuring pass found.
struct LoudnessMeasurement {
    double inputIntegrated = 0; // LUFS
    double inputPeak = 0;       // dBFS, sample peak
    double inputRange = 0;      // LU
    double inputThreshold = 0;  // LUFS, the gate of the integrated loudness
};

// The whole argument list of the measuring pass over inputPath: decode, measure, write nothing.
// ffmpeg prints its progress and, at the end, the summary to its log (standard error).
QStringList loudnessMeasuringArguments(const QString& inputPath);

// The figures of the summary ebur128 prints at the end of a measuring pass's log, the last one
// when there are several. Empty when there is no complete summary, a figure is missing or not a
// finite number, or the input is silent (-70 LUFS and below): there is nothing to normalise.
std::optional<LoudnessMeasurement> parseLoudnessLog(const QString& log);

// The audio filter of the second pass ("-af" value), using the measured figures so the gain is
// linear where it can be. Every figure is kept within what loudnorm takes; a source above 0 LUFS
// is first turned down to the target by a plain gain. loudnorm resamples to 192 kHz internally:
// the second pass must set the output rate.
QString loudnessNormalisingFilter(const LoudnessMeasurement& measured);
