#include "core/conversion/transcoderlog.h"

#include <QTest>

#include <optional>

class TestTranscoderLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsErrorLine_data();
    void findsErrorLine();
    void formatsErrorLine_data();
    void formatsErrorLine();
    void readsDuration_data();
    void readsDuration();
    void readsProgress_data();
    void readsProgress();
    void logPathIsInTheRunFolder();
};

void TestTranscoderLog::findsErrorLine_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("error");
    QTest::newRow("clean log") << QStringLiteral("  Duration: 00:03:25.47, start: 0.000000\nsize= 1kB time=00:00:01.00 bitrate= 8kbits/s\n")
                               << QString();
    QTest::newRow("missing input") << QStringLiteral("/tmp/a.flv: No such file or directory\n")
                                   << QStringLiteral("No such file or directory");
    QTest::newRow("duration and invalid data")
        << QStringLiteral("  Duration: 00:03:25.47, start: 0.000000\n/tmp/a.flv: Invalid data found when processing input\n")
        << QStringLiteral("Invalid data found when processing input");
    QTest::newRow("earlier table entry wins over earlier position")
        << QStringLiteral("Unknown encoder 'x'\nx: Invalid argument\n") << QStringLiteral("Invalid argument");
    QTest::newRow("without colon and space entry 2 does not match")
        << QStringLiteral("could not find codec parameters\n") << QString();
    QTest::newRow("case matters") << QStringLiteral("x: no such file or directory\n") << QString();
    QTest::newRow("entry 3 unchanged") << QStringLiteral("Could not find codec parameters for stream 0\n")
                                       << QStringLiteral("Could not find codec parameters for stream");
    QTest::newRow("entry 14 unchanged") << QStringLiteral("Stream map '0:1' matches no streams.\n")
                                        << QStringLiteral("Stream map '0:1' matches no streams");
    QTest::newRow("last entry") << QStringLiteral("HTTP error 403 Forbidden\n") << QStringLiteral("HTTP error 403 Forbidden");
}

void TestTranscoderLog::findsErrorLine()
{
    QFETCH(QString, log);
    QFETCH(QString, error);
    QCOMPARE(findErrorLine(log), error);
}

void TestTranscoderLog::formatsErrorLine_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("leading colon") << QStringLiteral(": audio conversion failed") << QStringLiteral("Audio conversion failed");
    QTest::newRow("every colon-space removed") << QStringLiteral("a: b: c") << QStringLiteral("Abc");
    QTest::newRow("colon without space kept") << QStringLiteral("Stream map '0:1'") << QStringLiteral("Stream map '0:1'");
    QTest::newRow("only a-z upper-cased") << QStringLiteral(": ébc") << QStringLiteral("ébc");
    QTest::newRow("empty") << QString() << QString();
}

void TestTranscoderLog::formatsErrorLine()
{
    QFETCH(QString, entry);
    QFETCH(QString, formatted);
    QCOMPARE(formatErrorLine(entry), formatted);
}

void TestTranscoderLog::readsDuration_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("durationText");
    QTest::addColumn<std::optional<int>>("seconds");
    QTest::addColumn<bool>("complete");
    QTest::newRow("ffmpeg line") << QStringLiteral("Input #0\n  Duration: 00:03:25.47, start: 0.000000, bitrate: 73 kb/s\n")
                                 << QStringLiteral("00:03:25") << std::optional<int>(205) << true;
    QTest::newRow("unknown") << QStringLiteral("  Duration: N/A, start: 0.000000\n") << QStringLiteral("N/A")
                             << std::optional<int>() << true;
    QTest::newRow("no value") << QStringLiteral("  Duration: , start: 0\n") << QString() << std::optional<int>() << true;
    QTest::newRow("not h:m:s") << QStringLiteral("  Duration: soon, start: 0\n") << QStringLiteral("soon")
                               << std::optional<int>() << true;
    QTest::newRow("half written") << QStringLiteral("Input #0\n  Duration: ") << QString() << std::optional<int>() << false;
    QTest::newRow("none") << QStringLiteral("Input #0\n") << QString() << std::optional<int>() << false;
}

void TestTranscoderLog::readsDuration()
{
    QFETCH(QString, log);
    QFETCH(QString, durationText);
    QFETCH(std::optional<int>, seconds);
    QFETCH(bool, complete);
    QCOMPARE(extractDurationText(log), durationText);
    QCOMPARE(timeTextToSecondsOrNothing(durationText), seconds);
    QCOMPARE(hasCompleteDurationLine(log), complete);
}

void TestTranscoderLog::readsProgress_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<std::optional<int>>("seconds");
    const QString head = QStringLiteral("  Duration: 00:03:25.47, start: 0.000000\n");
    QTest::newRow("newest report wins")
        << head + QStringLiteral("size= 1kB time=00:00:05.12 bitrate= 8kbits/s speed=1x\rsize= 9kB time=00:01:23.45 bitrate= 101.1kbits/s\r")
        << std::optional<int>(83);
    QTest::newRow("summary line newest: next older used")
        << head + QStringLiteral("size= 9kB time=00:00:07.50 bitrate= 9kbits/s\nvideo:0kB audio:9kB subtitle:0kB\n")
        << std::optional<int>(7);
    QTest::newRow("only the last three lines count")
        << head + QStringLiteral("size= 9kB time=00:00:07.50 bitrate= 9kbits/s\na\nb\nc\n") << std::optional<int>();
    QTest::newRow("not a time") << head + QStringLiteral("size=N/A time=N/A bitrate=N/A\n") << std::optional<int>();
    QTest::newRow("newest line half written")
        << head + QStringLiteral("size= 9kB time=00:00:07.50 bitrate= 9kbits/s\rsize= 9kB time=00:00:0") << std::optional<int>();
    QTest::newRow("no report yet") << head << std::optional<int>();
}

void TestTranscoderLog::readsProgress()
{
    QFETCH(QString, log);
    QFETCH(std::optional<int>, seconds);
    QCOMPARE(latestProgressSeconds(log), seconds);
}

void TestTranscoderLog::logPathIsInTheRunFolder()
{
    const RunTempFolder folder;
    QVERIFY(folder.isValid());
    QCOMPARE(transcodeLogPath(folder), folder.path() + QStringLiteral("conversion_output1.txt"));
}

QTEST_GUILESS_MAIN(TestTranscoderLog)
#include "tst_transcoderlog.moc"
