// The two-pass loudness normalisation: the figures of the measuring pass read from ffmpeg's log,
// and a quiet clip brought to the target by real ffmpeg.

#include "core/conversion/loudness.h"
#include "media/mediaclips.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<LoudnessMeasurement>)

namespace {

// The log of a real measuring pass over a quiet 10-second sine (ffmpeg 5.1).
const QString capturedLog = QString::fromUtf8(
        "Guessed Channel Layout for Input Stream #0.0 : stereo\n"
        "Input #0, wav, from 'file:quiet.wav':\n"
        "  Metadata:\n"
        "    encoder         : Lavf59.27.100\n"
        "  Duration: 00:00:10.00, bitrate: 1411 kb/s\n"
        "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, stereo, s16, 1411 kb/s\n"
        "Stream mapping:\n"
        "  Stream #0:0 -> #0:0 (pcm_s16le (native) -> pcm_s16le (native))\n"
        "Output #0, null, to 'pipe:':\n"
        "  Metadata:\n"
        "    encoder         : Lavf59.27.100\n"
        "  Stream #0:0: Audio: pcm_s16le, 192000 Hz, stereo, s16, 6144 kb/s\n"
        "    Metadata:\n"
        "      encoder         : Lavc59.37.100 pcm_s16le\n"
        "size=N/A time=00:00:10.00 bitrate=N/A speed=3.89x    \n"
        "video:0kB audio:7500kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
        "[Parsed_loudnorm_0 @ 0x562f2b27edc0] \n"
        "{\n"
        "\t\"input_i\" : \"-33.75\",\n"
        "\t\"input_tp\" : \"-33.07\",\n"
        "\t\"input_lra\" : \"0.00\",\n"
        "\t\"input_thresh\" : \"-43.75\",\n"
        "\t\"output_i\" : \"-14.04\",\n"
        "\t\"output_tp\" : \"-13.28\",\n"
        "\t\"output_lra\" : \"0.00\",\n"
        "\t\"output_thresh\" : \"-24.04\",\n"
        "\t\"normalization_type\" : \"dynamic\",\n"
        "\t\"target_offset\" : \"0.04\"\n"
        "}\n");

// The JSON block a silent input gives.
const QString silenceBlock = QStringLiteral("[Parsed_loudnorm_0 @ 0x55d0c1e2a040] \n{\n\t\"input_i\" : \"-inf\",\n"
    "\t\"input_tp\" : \"-inf\",\n\t\"input_lra\" : \"0.00\",\n\t\"input_thresh\" : \"-70.00\",\n"
    "\t\"normalization_type\" : \"linear\",\n\t\"target_offset\" : \"inf\"\n}\n");

LoudnessMeasurement measuredQuietClip()
{
    return { -33.75, -33.07, 0.00, -43.75, 0.04 };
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
    QTest::newRow("log without the block") << capturedLog.left(capturedLog.indexOf(u"[Parsed_loudnorm"))
                                           << std::optional<LoudnessMeasurement>();
    QTest::newRow("empty") << QString() << std::optional<LoudnessMeasurement>();
    QTest::newRow("garbage") << QStringLiteral("\x01\x02{{{ [Parsed_loudnorm_0 @ x] { \"input_i\" : }} nonsense")
                             << std::optional<LoudnessMeasurement>();
    QTest::newRow("block cut short")
        << capturedLog.left(capturedLog.indexOf(u"\"input_thresh\"")) << std::optional<LoudnessMeasurement>();
    QTest::newRow("silence is not measured") << silenceBlock << std::optional<LoudnessMeasurement>();
    QTest::newRow("figure that is no number")
        << QString(capturedLog).replace(QStringLiteral("\"-33.07\""), QStringLiteral("\"loud\""))
        << std::optional<LoudnessMeasurement>();
    QTest::newRow("the last of two blocks")
        << silenceBlock + capturedLog << std::optional(measuredQuietClip());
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
    QCOMPARE(parsed->inputTruePeak, expected->inputTruePeak);
    QCOMPARE(parsed->inputRange, expected->inputRange);
    QCOMPARE(parsed->inputThreshold, expected->inputThreshold);
    QCOMPARE(parsed->targetOffset, expected->targetOffset);
}

void TestLoudness::measuringArguments()
{
    // A file name that looks like an option or a protocol stays a file name.
    QCOMPARE(loudnessMeasuringArguments(QStringLiteral("-y http:x.wav")),
        QStringList({ QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-nostats"),
            QStringLiteral("-i"), QStringLiteral("file:-y http:x.wav"), QStringLiteral("-vn"), QStringLiteral("-af"),
            QStringLiteral("loudnorm=I=-14:TP=-1:LRA=11:print_format=json"), QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-") }));
}

void TestLoudness::normalisingFilter()
{
    QCOMPARE(loudnessNormalisingFilter(measuredQuietClip()),
        QStringLiteral("loudnorm=I=-14:TP=-1:LRA=11:measured_I=-33.75:measured_TP=-33.07:measured_LRA=0.00"
                       ":measured_thresh=-43.75:offset=0.04:linear=true:print_format=summary"));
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
