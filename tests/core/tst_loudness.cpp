// The two-pass loudness normalisation: the figures of the measuring pass read from ffmpeg's log,
// and a quiet clip brought to the target by real ffmpeg.

#include "core/transcode/loudness.h"
#include "media/mediaclips.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<LoudnessMeasurement>)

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

// The integrated loudness ffmpeg's ebur128 filter reports for a file, in LUFS.
std::optional<double> integratedLoudness(const QString& path)
{
    bool succeeded = false;
    const QString log = QString::fromUtf8(runMediaTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
            QStringLiteral("-af"), QStringLiteral("ebur128"), QStringLiteral("-f"), QStringLiteral("null"),
            QStringLiteral("-") },
        &succeeded, QProcess::StandardError));
    // The summary at the end: "Integrated loudness:\n    I:         -14.0 LUFS".
    static const QRegularExpression summary(QStringLiteral(R"(Integrated loudness:\s*I:\s*(-?[\d.]+) LUFS)"));
    const QRegularExpressionMatch match = summary.match(log);
    if (!succeeded || !match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

} // namespace

class TestLoudness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTheMeasuringLog_data();
    void parsesTheMeasuringLog();
    void measuringArguments();
    void normalisingFilter();
    void bringsAQuietClipToTheTarget();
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

void TestLoudness::bringsAQuietClipToTheTarget()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString quiet = folder.filePath(QStringLiteral("quiet.wav"));
    const QString normalised = folder.filePath(QStringLiteral("normalised.wav"));
    QVERIFY(makeToneClip(quiet, 10, { QStringLiteral("-af"), QStringLiteral("volume=-12dB") }));
    const std::optional<double> before = integratedLoudness(quiet);
    QVERIFY(before);
    QVERIFY2(qAbs(*before - -33) < 2, qPrintable(QString::number(*before)));

    bool succeeded = false;
    const QString log = QString::fromUtf8(runMediaTool(
        QStringLiteral("ffmpeg"), loudnessMeasuringArguments(quiet), &succeeded, QProcess::StandardError));
    QVERIFY(succeeded);
    const std::optional<LoudnessMeasurement> measured = parseLoudnessLog(log);
    QVERIFY2(measured, qPrintable(log));
    QVERIFY(qAbs(measured->inputIntegrated - *before) < 0.5);

    runMediaTool(QStringLiteral("ffmpeg"),
        { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
            quiet, QStringLiteral("-af"), loudnessNormalisingFilter(*measured), QStringLiteral("-ar"),
            QStringLiteral("44100"), QStringLiteral("-y"), normalised },
        &succeeded);
    QVERIFY(succeeded);
    const std::optional<double> after = integratedLoudness(normalised);
    QVERIFY(after);
    QVERIFY2(qAbs(*after - -14) <= 1, qPrintable(QString::number(*after)));
}

QTEST_GUILESS_MAIN(TestLoudness)
#include "tst_loudness.moc"
