// The two-pass loudness normalisation: the figures of the measuring pass read from ffmpeg's log,
// a filter real ffmpeg takes whatever was measured, a quiet and a very loud clip brought to the
// target, and an input with nothing to measure left at its level.

#include "core/transcode/loudness.h"
#include "core/transcode/transcodercommand.h"
#include "media/mediaclips.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<LoudnessMeasurement>)
Q_DECLARE_METATYPE(LoudnessMeasurement)

namespace {

// The log of a real measuring pass over a quiet 10-second sine (ffmpeg 5.1).
const QString capturedLog = QString::fromUtf8(
        "Input #0, wav, from 'file:quiet.wav':\n"
        "  Duration: 00:00:10.00, bitrate: 1536 kb/s\n"
        "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 48000 Hz, stereo, s16, 1536 kb/s\n"
        "Stream mapping:\n"
        "  Stream #0:0 -> #0:0 (pcm_s16le (native) -> pcm_s16le (native))\n"
        "Output #0, null, to 'pipe:':\n"
        "  Stream #0:0: Audio: pcm_s16le, 48000 Hz, stereo, s16, 1536 kb/s\n"
        "size=N/A time=00:00:04.01 bitrate=N/A speed=80x    \r"
        "size=N/A time=00:00:10.00 bitrate=N/A speed=86.4x    \n"
        "video:0kB audio:1875kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
        "[Parsed_ebur128_0 @ 0x55ea770e0780] Summary:\n"
        "\n"
        "  Integrated loudness:\n"
        "    I:         -33.1 LUFS\n"
        "    Threshold: -43.1 LUFS\n"
        "\n"
        "  Loudness range:\n"
        "    LRA:         0.0 LU\n"
        "    Threshold: -53.1 LUFS\n"
        "    LRA low:   -33.1 LUFS\n"
        "    LRA high:  -33.1 LUFS\n"
        "\n"
        "  Sample peak:\n"
        "    Peak:      -30.2 dBFS\n");

// The summary a silent input gives.
const QString silenceSummary = QStringLiteral("[Parsed_ebur128_0 @ 0x557543d44a80] Summary:\n\n"
    "  Integrated loudness:\n    I:         -70.0 LUFS\n    Threshold:   0.0 LUFS\n\n"
    "  Loudness range:\n    LRA:         0.0 LU\n    Threshold:   0.0 LUFS\n    LRA low:     0.0 LUFS\n"
    "    LRA high:    0.0 LUFS\n\n  Sample peak:\n    Peak:       -inf dBFS\n");

LoudnessMeasurement measuredQuietClip()
{
    return { -33.1, -30.2, 0.0, -43.1 };
}

// The figure one of ffmpeg's measuring filters reports at the end of a pass over the file: the
// number pattern captures.
std::optional<double> reportedFigure(const QString& path, const QString& filter, const QRegularExpression& pattern)
{
    bool succeeded = false;
    const QString log = QString::fromUtf8(runMediaTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
            QStringLiteral("-af"), filter, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") },
        &succeeded, QProcess::StandardError));
    const QRegularExpressionMatch match = pattern.match(log);
    if (!succeeded || !match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

// The integrated loudness ffmpeg's ebur128 filter reports for a file, in LUFS.
std::optional<double> integratedLoudness(const QString& path)
{
    // The summary at the end: "Integrated loudness:\n    I:         -14.0 LUFS".
    static const QRegularExpression summary(QStringLiteral(R"(Integrated loudness:\s*I:\s*(-?[\d.]+) LUFS)"));
    return reportedFigure(path, QStringLiteral("ebur128"), summary);
}

// The highest sample level of a file in dBFS, as ffmpeg's volumedetect filter reports it.
std::optional<double> highestLevel(const QString& path)
{
    static const QRegularExpression maximum(QStringLiteral(R"(max_volume:\s*(-?[\d.]+) dB)"));
    return reportedFigure(path, QStringLiteral("volumedetect"), maximum);
}

// The figures of a real measuring pass over the file.
std::optional<LoudnessMeasurement> measure(const QString& path)
{
    bool succeeded = false;
    const QString log = QString::fromUtf8(runMediaTool(
        QStringLiteral("ffmpeg"), loudnessMeasuringArguments(path), &succeeded, QProcess::StandardError));
    return succeeded ? parseLoudnessLog(log) : std::nullopt;
}

} // namespace

class TestLoudness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTheMeasuringLog_data();
    void parsesTheMeasuringLog();
    void measuringArguments();
    void normalisingFilter();
    void filterIsOneFfmpegTakes_data();
    void filterIsOneFfmpegTakes();
    void bringsAClipToTheTarget_data();
    void bringsAClipToTheTarget();
    void nothingMeasurableKeepsItsLevel_data();
    void nothingMeasurableKeepsItsLevel();
};

void TestLoudness::parsesTheMeasuringLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<std::optional<LoudnessMeasurement>>("expected");

    QTest::newRow("real log") << capturedLog << std::optional(measuredQuietClip());
    QTest::newRow("log without the block") << capturedLog.left(capturedLog.indexOf(u"[Parsed_ebur128"))
                                           << std::optional<LoudnessMeasurement>();
    QTest::newRow("empty") << QString() << std::optional<LoudnessMeasurement>();
    QTest::newRow("garbage") << QStringLiteral("\x01\x02{{{ [Parsed_ebur128_0 @ x] Summary: I: LUFS nonsense")
                             << std::optional<LoudnessMeasurement>();
    QTest::newRow("block cut short")
        << capturedLog.left(capturedLog.indexOf(u"  Sample peak")) << std::optional<LoudnessMeasurement>();
    QTest::newRow("silence is not measured") << silenceSummary << std::optional<LoudnessMeasurement>();
    QTest::newRow("figure that is no number")
        << QString(capturedLog).replace(QStringLiteral("-30.2 dBFS"), QStringLiteral("loud dBFS"))
        << std::optional<LoudnessMeasurement>();
    QTest::newRow("the last of two blocks")
        << silenceSummary + capturedLog << std::optional(measuredQuietClip());
    QTest::newRow("a brace-like text elsewhere in the log")
        << QStringLiteral("Input #0, from '{x}.wav':\n") + capturedLog << std::optional(measuredQuietClip());
}

void TestLoudness::parsesTheMeasuringLog()
{
    QFETCH(QString, log);
    QFETCH(std::optional<LoudnessMeasurement>, expected);
    const std::optional<LoudnessMeasurement> parsed = parseLoudnessLog(log);
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (!expected)
        return;
    QCOMPARE(parsed->inputIntegrated, expected->inputIntegrated);
    QCOMPARE(parsed->inputPeak, expected->inputPeak);
    QCOMPARE(parsed->inputRange, expected->inputRange);
    QCOMPARE(parsed->inputThreshold, expected->inputThreshold);
}

void TestLoudness::measuringArguments()
{
    // A file name that looks like an option or a protocol stays a file name.
    QCOMPARE(loudnessMeasuringArguments(QStringLiteral("-y http:x.wav")),
        QStringList({ QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
            QStringLiteral("file:-y http:x.wav"), QStringLiteral("-vn"), QStringLiteral("-af"),
            QStringLiteral("ebur128=peak=sample:framelog=verbose"), QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-") }));
}

void TestLoudness::normalisingFilter()
{
    QCOMPARE(loudnessNormalisingFilter(measuredQuietClip()),
        QStringLiteral("loudnorm=I=-14:TP=-1:LRA=11:measured_I=-33.10:measured_TP=-29.20:measured_LRA=0.00"
                       ":measured_thresh=-43.10:linear=true:print_format=summary"));
}

void TestLoudness::filterIsOneFfmpegTakes_data()
{
    QTest::addColumn<LoudnessMeasurement>("measured");
    QTest::newRow("quiet clip") << measuredQuietClip();
    // Floating-point audio far beyond full scale (a sine turned up 30 dB, as measured).
    QTest::newRow("above 0 LUFS") << LoudnessMeasurement { 8.2, 11.9, 0.0, -1.8 };
    QTest::newRow("peak beyond 99 dBFS") << LoudnessMeasurement { -20.0, 140.0, 5.0, -30.0 };
    QTest::newRow("range beyond 99 LU") << LoudnessMeasurement { -20.0, -3.0, 150.0, -30.0 };
    QTest::newRow("gate above 0 LUFS") << LoudnessMeasurement { -2.0, 3.0, 4.0, 6.0 };
    QTest::newRow("nearly silent") << LoudnessMeasurement { -69.9, -98.0, 0.0, -99.5 };
}

// Whatever was measured, ffmpeg takes the filter: one figure outside loudnorm's ranges and the
// encode fails.
void TestLoudness::filterIsOneFfmpegTakes()
{
    QFETCH(LoudnessMeasurement, measured);
    const QString filter = loudnessNormalisingFilter(measured);
    bool succeeded = false;
    const QByteArray log = runMediaTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-af"), filter,
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") },
        &succeeded, QProcess::StandardError);
    QVERIFY2(succeeded, qPrintable(filter + u'\n' + QString::fromUtf8(log)));
}

void TestLoudness::bringsAClipToTheTarget_data()
{
    QTest::addColumn<QStringList>("encoderOptions");
    QTest::addColumn<double>("loudnessBefore");
    QTest::newRow("quiet") << QStringList { QStringLiteral("-af"), QStringLiteral("volume=-12dB") } << -33.0;
    // Floating-point samples keep what lies beyond full scale.
    QTest::newRow("louder than full scale")
        << QStringList { QStringLiteral("-af"), QStringLiteral("volume=30dB"), QStringLiteral("-c:a"),
               QStringLiteral("pcm_f32le") }
        << 8.0;
}

void TestLoudness::bringsAClipToTheTarget()
{
    QFETCH(QStringList, encoderOptions);
    QFETCH(double, loudnessBefore);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("source.wav"));
    const QString normalised = folder.filePath(QStringLiteral("normalised.wav"));
    QVERIFY(makeToneClip(source, 10, encoderOptions));
    const std::optional<double> before = integratedLoudness(source);
    QVERIFY(before);
    QVERIFY2(qAbs(*before - loudnessBefore) < 2, qPrintable(QString::number(*before)));

    const std::optional<LoudnessMeasurement> measured = measure(source);
    QVERIFY(measured);
    QVERIFY(qAbs(measured->inputIntegrated - *before) < 0.5);

    bool succeeded = false;
    const QByteArray log = runMediaTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
            source, QStringLiteral("-af"), loudnessNormalisingFilter(*measured), QStringLiteral("-ar"),
            QStringLiteral("44100"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-y"),
            normalised },
        &succeeded, QProcess::StandardError);
    QVERIFY2(succeeded, log.constData());
    const std::optional<double> after = integratedLoudness(normalised);
    QVERIFY(after);
    QVERIFY2(qAbs(*after - -14) <= 1, qPrintable(QString::number(*after)));
}

void TestLoudness::nothingMeasurableKeepsItsLevel_data()
{
    QTest::addColumn<QString>("gain");
    QTest::newRow("silence") << QStringLiteral("volume=0");
    // Below the gate of -70 LUFS that ebur128 measures from: too quiet to be measured.
    QTest::newRow("below the gate") << QStringLiteral("volume=-72dB");
}

// Normalising replaces the volume increase: an input with no loudness to measure gets no filter,
// and no volume increase either, however high the disabled field was left.
void TestLoudness::nothingMeasurableKeepsItsLevel()
{
    QFETCH(QString, gain);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("source.wav"));
    const QString encoded = folder.filePath(QStringLiteral("encoded.wav"));
    QVERIFY(makeToneClip(source, 3, { QStringLiteral("-af"), gain }));
    const std::optional<LoudnessMeasurement> measured = measure(source);
    QVERIFY(!measured);

    EncoderSettings settings { 2, 4, 2, 20 }; // WAV at 48 kHz, a volume increase of 20 dB
    settings.normalizeLoudness = true;
    const QStringList arguments = transcoderArguments(settings, source, encoded, QString());
    QVERIFY2(!arguments.contains(QStringLiteral("-af")), qPrintable(arguments.join(u' ')));
    bool succeeded = false;
    runMediaTool(QStringLiteral("ffmpeg"), QStringList { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                               QStringLiteral("error") } + arguments,
        &succeeded);
    QVERIFY(succeeded);
    const std::optional<double> peakBefore = highestLevel(source);
    const std::optional<double> peakAfter = highestLevel(encoded);
    QVERIFY(peakBefore && peakAfter);
    QVERIFY2(qAbs(*peakAfter - *peakBefore) < 0.5,
        qPrintable(QStringLiteral("%1 dB before, %2 dB after").arg(*peakBefore).arg(*peakAfter)));
}

QTEST_GUILESS_MAIN(TestLoudness)
#include "tst_loudness.moc"
