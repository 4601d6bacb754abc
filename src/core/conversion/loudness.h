#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Loudness normalisation in two passes with ffmpeg's loudnorm filter (EBU R128): a first run
// measures the input, a second one applies a single gain computed from those figures, so the
// whole song is made louder or softer alike rather than compressed as a one-pass run would.
// The target is what music services play at: -14 LUFS integrated, a true peak of at most -1 dBTP,
// a loudness range of 11 LU.

// What the measuring pass found, as ffmpeg reports it.
struct LoudnessMeasurement {
    double inputIntegrated = 0; // LUFS
    double inputTruePeak = 0;   // dBTP
    double inputRange = 0;      // LU
    double inputThreshold = 0;  // LUFS
    double targetOffset = 0;    // LU
};

// The whole argument list of the measuring pass over inputPath: decode, measure, write nothing.
// ffmpeg prints the figures at the end of its log (standard error).
QStringList loudnessMeasuringArguments(const QString& inputPath);

// The figures in the JSON block loudnorm prints at the end of a measuring pass's log, the last
// one when there are several. Empty when there is no complete block, a figure is missing or not a
// finite number (silence measures as -inf: there is nothing to normalise).
std::optional<LoudnessMeasurement> parseLoudnessLog(const QString& log);

// The audio filter of the second pass ("-af" value), using the measured figures so the gain is
// linear. loudnorm resamples to 192 kHz internally: the second pass must set the output rate.
QString loudnessNormalisingFilter(const LoudnessMeasurement& measured);
