/*
 * Checks how ffmpeg's log is read: TranscoderLogReader takes the text in pieces, through take or
 * readMore, and finish marks the end so that a last line without a newline is also read. After
 * that it reports the first known error, the duration text and the newest progress. The free
 * functions tested here format an error line, turn h:m:s text into seconds, find progress in a
 * whole log and name the log file in a run folder.
 */
#include "core/transcode/transcoderlog.h"
#include "core/transcode/transcoderlogreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// A whole log read at once; finished: the transcoder has ended, so an unfinished last line counts.
TranscoderLogReader readWhole(const QString& log, bool finished = true)
{
    TranscoderLogReader reader;
    reader.take(log.toUtf8());
    // Without finish, the last line is still open; the rows with a half-written duration line
    // depend on that.
    if (finished)
        reader.finish();
    return reader;
}

} // namespace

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
    void tagsAreTheMediasTextNotFfmpegs_data();
    void tagsAreTheMediasTextNotFfmpegs();
    void readerFollowsTheGrowingLog();
};

// The reported error is the matching entry of a fixed table, not the whole log line. Matching is
// case-sensitive, and when several entries match, the one earlier in the table wins.
void TestTranscoderLog::findsErrorLine_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("error");
    QTest::newRow("clean log") << QStringLiteral(
        "  Duration: 00:03:25.47, start: 0.000000\nsize= 1kB time=00:00:01.00 bitrate= 8kbits/s\n")
                               << QString();
    QTest::newRow("missing input") << QStringLiteral("/tmp/a.flv: No such file or directory\n")
                                   << QStringLiteral("No such file or directory");
    QTest::newRow("duration and invalid data") << QStringLiteral(
        "  Duration: 00:03:25.47, start: 0.000000\n/tmp/a.flv: Invalid data found when processing input\n")
                                               << QStringLiteral("Invalid data found when processing input");
    // "Unknown encoder" comes first in the log, but "Invalid argument" is reported, so it must
    // stand earlier in the table.
    QTest::newRow("earlier table entry wins over earlier position")
        << QStringLiteral("Unknown encoder 'x'\nx: Invalid argument\n") << QStringLiteral("Invalid argument");
    QTest::newRow("without colon and space entry 2 does not match")
        << QStringLiteral("could not find codec parameters\n") << QString();
    QTest::newRow("case matters") << QStringLiteral("x: no such file or directory\n") << QString();
    // Only the entry's own text is returned, so " 0" at the end of the line is left out.
    QTest::newRow("entry 3 unchanged") << QStringLiteral("Could not find codec parameters for stream 0\n")
                                       << QStringLiteral("Could not find codec parameters for stream");
    QTest::newRow("entry 14 unchanged") << QStringLiteral("Stream map '0:1' matches no streams.\n")
                                        << QStringLiteral("Stream map '0:1' matches no streams");
    QTest::newRow("last entry") << QStringLiteral("HTTP error 403 Forbidden\n")
                                << QStringLiteral("HTTP error 403 Forbidden");
}

void TestTranscoderLog::findsErrorLine()
{
    QFETCH(QString, log);
    QFETCH(QString, error);
    QCOMPARE(readWhole(log).errorLine(), error);
}

// formatErrorLine removes every ": " and upper-cases the first letter only when it is a to z. For
// example, "a: b: c" becomes "abc" and then "Abc".
void TestTranscoderLog::formatsErrorLine_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("leading colon") << QStringLiteral(": audio conversion failed")
                                   << QStringLiteral("Audio conversion failed");
    QTest::newRow("every colon-space removed") << QStringLiteral("a: b: c") << QStringLiteral("Abc");
    QTest::newRow("colon without space kept")
        << QStringLiteral("Stream map '0:1'") << QStringLiteral("Stream map '0:1'");
    // "é" is outside a to z, so it stays lower case.
    QTest::newRow("only a-z upper-cased") << QStringLiteral(": ébc") << QStringLiteral("ébc");
    QTest::newRow("empty") << QString() << QString();
}

void TestTranscoderLog::formatsErrorLine()
{
    QFETCH(QString, entry);
    QFETCH(QString, formatted);
    QCOMPARE(formatErrorLine(entry), formatted);
}

// The duration text is the value after "Duration: " up to the comma, with the fraction cut off:
// "00:03:25.47" gives "00:03:25", which is 3×60+25 = 205 seconds.
void TestTranscoderLog::readsDuration_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("durationText");
    QTest::addColumn<std::optional<int>>("seconds");
    QTest::addColumn<bool>("complete");
    QTest::newRow("ffmpeg line") << QStringLiteral(
        "Input #0\n  Duration: 00:03:25.47, start: 0.000000, bitrate: 73 kb/s\n")
                                 << QStringLiteral("00:03:25") << std::optional<int>(205) << true;
    // Text that is not h:m:s is kept as text but gives no seconds; an empty value gives neither.
    QTest::newRow("unknown") << QStringLiteral("  Duration: N/A, start: 0.000000\n") << QStringLiteral("N/A")
                             << std::optional<int>() << true;
    QTest::newRow("no value") << QStringLiteral("  Duration: , start: 0\n") << QString() << std::optional<int>()
                              << true;
    QTest::newRow("not h:m:s") << QStringLiteral("  Duration: soon, start: 0\n") << QStringLiteral("soon")
                               << std::optional<int>() << true;
    QTest::newRow("half written") << QStringLiteral("Input #0\n  Duration: ") << QString() << std::optional<int>()
                                  << false;
    QTest::newRow("none") << QStringLiteral("Input #0\n") << QString() << std::optional<int>() << false;
}

void TestTranscoderLog::readsDuration()
{
    QFETCH(QString, log);
    QFETCH(QString, durationText);
    QFETCH(std::optional<int>, seconds);
    QFETCH(bool, complete);
    QCOMPARE(readWhole(log).durationText(), durationText);
    QCOMPARE(timeTextToSecondsOrNothing(durationText), seconds);
    // ffmpeg writes the line in pieces: it counts once written to its end.
    QCOMPARE(readWhole(log, false).hasDurationLine(), complete);
}

// Progress comes from the "time=" of the newest report. Reports may end in "\r" or "\n", and only
// the last three lines are looked at.
void TestTranscoderLog::readsProgress_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<std::optional<int>>("seconds");
    const QString head = QStringLiteral("  Duration: 00:03:25.47, start: 0.000000\n");
    // The second report is newer: 00:01:23.45 gives 83, with the fraction dropped.
    QTest::newRow("newest report wins") << head
            + QStringLiteral("size= 1kB time=00:00:05.12 bitrate= 8kbits/s speed=1x\rsize= 9kB time=00:01:23.45 "
                             "bitrate= 101.1kbits/s\r")
                                        << std::optional<int>(83);
    // The summary line has no "time=", so the report before it gives 7.
    QTest::newRow("summary line newest: next older used")
        << head + QStringLiteral("size= 9kB time=00:00:07.50 bitrate= 9kbits/s\nvideo:0kB audio:9kB subtitle:0kB\n")
        << std::optional<int>(7);
    // The report is four lines from the end, outside the three that are looked at, so there is no
    // progress.
    QTest::newRow("only the last three lines count")
        << head + QStringLiteral("size= 9kB time=00:00:07.50 bitrate= 9kbits/s\na\nb\nc\n") << std::optional<int>();
    QTest::newRow("not a time") << head + QStringLiteral("size=N/A time=N/A bitrate=N/A\n") << std::optional<int>();
    // A cut-off newest report gives no value instead of falling back to the complete one before
    // it.
    QTest::newRow("newest line half written")
        << head + QStringLiteral("size= 9kB time=00:00:07.50 bitrate= 9kbits/s\rsize= 9kB time=00:00:0")
        << std::optional<int>();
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
    // The log path is the run folder's path with "conversion_output1.txt" appended directly.
    QCOMPARE(transcodeLogPath(folder), folder.path() + QStringLiteral("conversion_output1.txt"));
}

// What ffmpeg prints for an input whose tags say anything: the duration comes from its own line
// and error texts count only where ffmpeg prints its messages.
void TestTranscoderLog::tagsAreTheMediasTextNotFfmpegs_data()
{
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("durationText");
    // Text under a "Metadata:" heading is the media's own tags, so it must not count as an error
    // or a duration.
    const QString input = QStringLiteral("Input #0, mov,mp4,m4a, from '/tmp/a.flv':\n  Metadata:\n");
    // The stream's handler_name says "Duration: 99:00:00", but the real duration line comes first
    // and is the one reported.
    const QString rest = QStringLiteral("  Duration: 00:03:25.47, start: 0.000000, bitrate: 73 kb/s\n"
                                        "  Stream #0:0(und): Audio: aac (mp4a), 44100 Hz, stereo\n"
                                        "    Metadata:\n      handler_name    : Duration: 99:00:00, x\n"
                                        "Output #0, mp3, to 'out.mp3':\n  Metadata:\n");
    QTest::newRow("title with an error text")
        << input + QStringLiteral("    title           : Live at Rome: Invalid argument (remix)\n") + rest
            + QStringLiteral("    title           : Live at Rome: Invalid argument (remix)\n")
        << QString() << QStringLiteral("00:03:25");
    QTest::newRow("tag saying Duration before the real line")
        << input + QStringLiteral("    comment         : Duration: 999999:00:00.00, start\n") + rest << QString()
        << QStringLiteral("00:03:25");
    // A tag value carried on a line that starts with " : " still belongs to the tag, so the error
    // text in it is ignored.
    QTest::newRow("tag continued on a second line") << input
            + QStringLiteral("    comment         : first\n                    : x: No such file or directory\n")
            + rest << QString() << QStringLiteral("00:03:25");
    // After the Output metadata, a line that is not a tag is ffmpeg's own message again and counts
    // as the error.
    QTest::newRow("real error after the tags")
        << input + QStringLiteral("    title           : Calm\n") + rest
            + QStringLiteral("    title           : Calm\n/tmp/a.flv: Invalid data found when processing input\n")
        << QStringLiteral("Invalid data found when processing input") << QStringLiteral("00:03:25");
    // A write failure reported by a function name before the colon is found like any other table
    // entry.
    QTest::newRow("full disk") << input + rest
            + QStringLiteral("av_interleaved_write_frame(): No space left on device\n")
                               << QStringLiteral("No space left on device") << QStringLiteral("00:03:25");
}

void TestTranscoderLog::tagsAreTheMediasTextNotFfmpegs()
{
    QFETCH(QString, tags);
    QFETCH(QString, error);
    QFETCH(QString, durationText);
    const TranscoderLogReader reader = readWhole(tags);
    QCOMPARE(reader.errorLine(), error);
    QCOMPARE(reader.durationText(), durationText);
}

// The reader takes the log in pieces cut anywhere (in a line, in a UTF-8 sequence) and finds the
// same as in the whole; a log of many megabytes keeps only a small tail.
void TestTranscoderLog::readerFollowsTheGrowingLog()
{
    QTemporaryDir folder;
    QFile log(folder.filePath(QStringLiteral("log.txt")));
    // Unbuffered writes reach the file at once, so each readMore sees exactly what has been
    // written so far.
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    TranscoderLogReader reader(log.fileName());
    // The title tag holds "é" (two UTF-8 bytes each) and an error text. Steps of 7 bytes cut
    // through lines and through those byte pairs.
    const QByteArray text
        = QByteArrayLiteral("Input #0\n  Metadata:\n    title           : \xc3\xa9t\xc3\xa9: Invalid argument\n"
                            "  Duration: 00:10:00.00, start: 0.0\n");
    for (qsizetype i = 0; i < text.size(); i += 7) {
        log.write(text.mid(i, 7));
        QVERIFY(reader.readMore());
    }
    QVERIFY(reader.hasDurationLine());
    QCOMPARE(reader.durationText(), QStringLiteral("00:10:00"));
    // The error text sits in a tag, so no error is reported even when the text arrives in pieces.
    QCOMPARE(reader.errorLine(), QString());

    // Many megabytes of warnings, then progress: each read takes only the new part.
    const QByteArray noise = QByteArray("[mp3float @ 0x55] overread, skip -5 enddists: -2 -2\n").repeated(200000);
    log.write(noise);
    log.write("size=  9kB time=00:07:30.50 bitrate= 9kbits/s\rsize= 10kB time=00:07:31");
    QVERIFY(reader.readMore());
    // All bytes so far have been read, including the open report at the end.
    QCOMPARE(reader.bytesRead(), log.size());
    QCOMPARE(reader.progressSeconds(), std::optional<int>()); // a report half written is none yet
    log.write(".00 bitrate= 9kbits/s\r");
    QVERIFY(reader.readMore());
    // 00:07:31.00 is 7×60+31 = 451 seconds.
    QCOMPARE(reader.progressSeconds(), std::optional<int>(451));
    log.write("out.mp3: No space left on device");
    QVERIFY(reader.readMore());
    // The error line has no newline, so it counts only once finish closes the log.
    reader.finish();
    QCOMPARE(reader.errorLine(), QStringLiteral("No space left on device"));
}

QTEST_GUILESS_MAIN(TestTranscoderLog)
#include "tst_transcoderlog.moc"
