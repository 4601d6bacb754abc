/*
 * Drives TranscoderRun through its signals, both against real ffmpeg and against shell scripts
 * installed where the program looks for the transcoder. Real ffmpeg covers encoding, input errors
 * and stopping; the scripts feed the run chosen log lines. Each test builds a run with makeRun or
 * makeRealRun. runToEnd starts it, spies on durationKnown, progress and finished, and gathers the
 * one finish error plus every duration and progress value into an Outcome. Scripts that must not
 * get ahead of the run wait for a marker file, which runToEnd writes on durationKnown. init gives
 * every test and row a fresh environment and run folder, and cleanup first waits until no child
 * process is left.
 */
#include "core/tools/toollookup.h"
#include "core/transcode/transcodercommand.h"
#include "core/transcode/transcoderrun.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "media/mediaclips.h"
#include "tools/childprocesses.h"
#include "tools/toolscripts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// What runToEnd gathers: the error text from finished (empty on success, or a note in brackets
// when the run never finished or finished more than once), and the int argument of each
// durationKnown and progress emission, in order of arrival.
struct Outcome {
    QString error;
    QList<int> durations;
    QList<int> progress;
};

// Takes the first argument of each recorded emission as an int, keeping their order; an empty spy
// gives an empty list. Progress emissions of 5 then 7 yield {5, 7}.
QList<int> intArguments(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& arguments : spy)
        values.append(arguments.at(0).toInt());
    return values;
}

} // namespace

class TestTranscoderRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void transcodesWithRealFfmpeg_data();
    void transcodesWithRealFfmpeg();
    void reportsRealFfmpegErrors_data();
    void reportsRealFfmpegErrors();
    void followsAndStopsRealFfmpeg();
    void judgesTheLog_data();
    void judgesTheLog();
    void stopEndsTheToolAndItsChildren();
    void cannotStart_data();
    void cannotStart();

private:
    // A fake transcoder, beside the program where the program looks for it, that first notes
    // its process id (the id of its process group).
    QString installFakeTranscoder(const QByteArray& body);
    // Returns 0 when the pid file cannot be opened, and also when its text is not a number,
    // because toLongLong then gives 0; judgesTheLog checks for a pid above 0 for this reason.
    qint64 fakeTranscoderPid() const;
    // Script lines that wait until the run has reported the duration.
    QByteArray waitForDurationReport() const;
    // A run with short waits; the log in the run folder unless given.
    std::unique_ptr<TranscoderRun> makeRun(const QString& program, QString logPath = {});
    // Real ffmpeg needs a few hundred milliseconds to start, far more on a loaded machine; its
    // tests are about what it writes, not about the limits the scripted runs check.
    std::unique_ptr<TranscoderRun> makeRealRun();
    Outcome runToEnd(TranscoderRun& run, const QStringList& arguments);

    // Lives for the whole test case and holds the 3 s tone made once in initTestCase, which every
    // transcodesWithRealFfmpeg row shares.
    QTemporaryDir m_clips;
    QString m_clip3s;
    std::unique_ptr<TestEnvironment> m_env;
    // Made inside m_env's root folder in init and released before m_env in cleanup.
    std::unique_ptr<RunTempFolder> m_runFolder;
};

void TestTranscoderRun::initTestCase()
{
    QVERIFY(m_clips.isValid());
    m_clip3s = m_clips.filePath(QStringLiteral("tone 3s.m4a"));
    QVERIFY(makeToneClip(m_clip3s, 3, {QStringLiteral("-c:a"), QStringLiteral("aac")}));
}

void TestTranscoderRun::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_runFolder = std::make_unique<RunTempFolder>(m_env->rootFolder());
    QVERIFY(m_runFolder->isValid());
}

void TestTranscoderRun::cleanup()
{
    // Runs before the folders are removed, so a test that leaves a process behind fails itself
    // rather than the test after it.
    QTRY_COMPARE_WITH_TIMEOUT(liveChildProcesses(), QList<qint64>(), eventWaitMs);
    m_runFolder.reset();
    m_env.reset();
}

QString TestTranscoderRun::installFakeTranscoder(const QByteArray& body)
{
    // The pid file sits in the environment's root folder rather than the run folder. It is quoted
    // because it is spliced into a shell line.
    const QByteArray pidFile = shellQuoted(m_env->rootFolder() + QStringLiteral("transcoder.pid"));
    // The echo comes before the body, so the pid is on disk before any body line runs, even a body
    // that sleeps or exits at once.
    installToolScript(m_env->programFolder() + QStringLiteral("ffmpeg/ffmpeg"), "echo $$ > " + pidFile + '\n' + body);
    // The path findTranscoder now finds through the environment's paths, which judgesTheLog and
    // the other scripted tests expect to be the script just installed.
    return findTranscoder(m_env->services().paths);
}

qint64 TestTranscoderRun::fakeTranscoderPid() const
{
    QFile pidFile(m_env->rootFolder() + QStringLiteral("transcoder.pid"));
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
}

QByteArray TestTranscoderRun::waitForDurationReport() const
{
    // Polls every 0.05 s for the marker that runToEnd's durationKnown handler creates. Lines after
    // it therefore run only once the duration has been reported, and without a report the loop
    // lasts until the script is killed.
    return "while [ ! -e " + shellQuoted(m_env->rootFolder() + QStringLiteral("duration-reported")) + " ]; do sleep 0.05; done\n";
}

std::unique_ptr<TranscoderRun> TestTranscoderRun::makeRun(const QString& program, QString logPath)
{
    // An empty logPath means the default log in the run folder; cannotStart passes its own path.
    if (logPath.isEmpty())
        logPath = transcodeLogPath(*m_runFolder);
    auto run = std::make_unique<TranscoderRun>(program, logPath);
    // Short values keep the scripted rows that hit a wait limit, such as the silent one, well
    // inside runToEnd's 30 s wait.
    run->setPollInterval(100);
    run->setLogWaitLimit(500);
    run->setDurationWaitLimit(800);
    return run;
}

std::unique_ptr<TranscoderRun> TestTranscoderRun::makeRealRun()
{
    // Keeps makeRun's poll interval and raises only the two wait limits.
    auto run = makeRun(findTranscoder(m_env->services().paths));
    run->setLogWaitLimit(20000);
    run->setDurationWaitLimit(20000);
    return run;
}

// The spies are attached before start so that no early emission is missed; the wait for finished
// is 30 s whatever limits the run has.
Outcome TestTranscoderRun::runToEnd(TranscoderRun& run, const QStringList& arguments)
{
    QSignalSpy durations(&run, &TranscoderRun::durationKnown);
    QSignalSpy progress(&run, &TranscoderRun::progress);
    QSignalSpy finished(&run, &TranscoderRun::finished);
    const QString reportedMarker = m_env->rootFolder() + QStringLiteral("duration-reported");
    // Creates the empty marker file that waitForDurationReport's loop watches for; a further
    // durationKnown just opens it again.
    connect(&run, &TranscoderRun::durationKnown, &run, [reportedMarker] {
        QFile marker(reportedMarker);
        QVERIFY(marker.open(QIODevice::WriteOnly));
    });
    run.start(arguments);
    if (!finished.wait(30000))
        return {QStringLiteral("(never finished)"), {}, {}};
    // Nothing more arrives once a run has finished.
    QTest::qWait(100);
    // This is counted after the pause, so a second finished that arrives late is still caught.
    if (finished.count() != 1)
        return {QStringLiteral("(finished %1 times)").arg(finished.count()), {}, {}};
    return {finished.at(0).at(0).toString(), intArguments(durations), intArguments(progress)};
}

void TestTranscoderRun::transcodesWithRealFfmpeg_data()
{
    QTest::addColumn<EncoderSettings>("settings");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("sampleRate");
    // Each row pairs encoder settings with the codec name and sample rate that ffprobe must then
    // read from the output stream. The last row, as its name says, chooses no bitrate or frequency
    // and expects a 44100 Hz mp3.
    QTest::newRow("MP3 128k 48 kHz +3 dB") << EncoderSettings{0, 4, 2, 3} << QStringLiteral("mp3") << QStringLiteral("48000");
    QTest::newRow("MP2 192k 44.1 kHz") << EncoderSettings{1, 6, 1, 0} << QStringLiteral("mp2") << QStringLiteral("44100");
    QTest::newRow("WAV 32 kHz") << EncoderSettings{2, 4, 0, 0} << QStringLiteral("pcm_s16le") << QStringLiteral("32000");
    QTest::newRow("WMA 128k 44.1 kHz") << EncoderSettings{3, 4, 1, 6} << QStringLiteral("wmav2") << QStringLiteral("44100");
    QTest::newRow("OGG 160k 48 kHz") << EncoderSettings{4, 5, 2, 0} << QStringLiteral("vorbis") << QStringLiteral("48000");
    QTest::newRow("FLAC 44.1 kHz") << EncoderSettings{5, 4, 1, 0} << QStringLiteral("flac") << QStringLiteral("44100");
    QTest::newRow("AC3 192k 48 kHz") << EncoderSettings{6, 6, 2, 250} << QStringLiteral("ac3") << QStringLiteral("48000");
    QTest::newRow("AAC 320k 32 kHz") << EncoderSettings{7, 8, 0, 0} << QStringLiteral("aac") << QStringLiteral("32000");
    QTest::newRow("no bitrate or frequency chosen") << EncoderSettings{0, -1, -1, 0} << QStringLiteral("mp3")
                                                    << QStringLiteral("44100");
}

void TestTranscoderRun::transcodesWithRealFfmpeg()
{
    QFETCH(EncoderSettings, settings);
    QFETCH(QString, codec);
    QFETCH(QString, sampleRate);
    // Fails, rather than skips, when no transcoder is found.
    QVERIFY2(!findTranscoder(m_env->services().paths).isEmpty(), "ffmpeg is not installed");
    // The output name contains a space, and its extension comes from outputExtension for the row's
    // format index.
    const QString output = m_env->rootFolder() + QStringLiteral("My Song.") + outputExtension(settings.formatIndex);

    auto run = makeRealRun();
    const Outcome outcome = runToEnd(*run, transcoderArguments(settings, m_clip3s, output));

    QCOMPARE(outcome.error, QString());
    // The 3 s clip must give exactly one duration report, of 3.
    QCOMPARE(outcome.durations, QList<int>{3});
    // The last report is the end of the written audio, which some encoders pad or trim a little.
    QVERIFY(!outcome.progress.isEmpty());
    QVERIFY2(outcome.progress.constLast() >= 2 && outcome.progress.constLast() <= 3,
             qPrintable(QString::number(outcome.progress.constLast())));
    // The written file is read back, so the codec, rate and stereo checks apply to the real
    // output.
    const QJsonObject stream = probeAudioStream(output);
    QCOMPARE(stream.value(u"codec_name").toString(), codec);
    QCOMPARE(stream.value(u"sample_rate").toString(), sampleRate);
    QCOMPARE(stream.value(u"channels").toInt(), 2);
}

void TestTranscoderRun::reportsRealFfmpegErrors_data()
{
    QTest::addColumn<QByteArray>("sourceContent");
    QTest::addColumn<QString>("error");
    // An empty sourceContent leaves Song.flv unwritten, which gives ffmpeg a missing input. The
    // expected error is the text the run takes from the log line, not the whole line.
    QTest::newRow("missing input") << QByteArray() << QStringLiteral("No such file or directory");
    QTest::newRow("input that is no media") << QByteArray("<html>not media</html>\n")
                                            << QStringLiteral("Invalid data found when processing input");
}

void TestTranscoderRun::reportsRealFfmpegErrors()
{
    QFETCH(QByteArray, sourceContent);
    QFETCH(QString, error);
    const QString source = m_runFolder->filePath(QStringLiteral("Song.flv"));
    if (!sourceContent.isEmpty()) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sourceContent);
    }
    auto run = makeRealRun();
    // Default settings are enough because ffmpeg fails on the input, before any duration is
    // reported.
    const Outcome outcome = runToEnd(*run, transcoderArguments(EncoderSettings{}, source, m_env->rootFolder() + QStringLiteral("Song.mp3")));
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.durations, QList<int>());
}

void TestTranscoderRun::followsAndStopsRealFfmpeg()
{
    // Read at its own pace (-re), a 30 s input takes 30 s: long enough to watch and stop it.
    const QString source = m_runFolder->filePath(QStringLiteral("tone 30s.wav"));
    QVERIFY(makeToneClip(source, 30, {QStringLiteral("-ar"), QStringLiteral("8000")}));
    auto run = makeRealRun();
    QSignalSpy durations(run.get(), &TranscoderRun::durationKnown);
    QSignalSpy progress(run.get(), &TranscoderRun::progress);
    QSignalSpy finished(run.get(), &TranscoderRun::finished);
    // -re is placed first, ahead of the input it applies to in transcoderArguments' list.
    run->start(QStringList{QStringLiteral("-re")}
               + transcoderArguments(EncoderSettings{}, source, m_runFolder->filePath(QStringLiteral("out.mp3"))));

    // A duration of 30 and then a progress of at least 1 must arrive within 10 s each, while
    // finished has not yet come, so the log is followed as ffmpeg runs.
    QTRY_COMPARE_WITH_TIMEOUT(intArguments(durations), QList<int>{30}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(0).toInt() >= 1, 10000);
    QCOMPARE(finished.count(), 0);
    // Exactly one live child, ffmpeg itself, just before stop.
    QCOMPARE(liveChildProcesses().size(), 1);

    run->stop();
    QVERIFY(finished.wait(5000));
    // A stop ends the run with no error text and leaves no child process behind.
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    QCOMPARE(liveChildProcesses(), QList<qint64>());
    QVERIFY(!run->isRunning());
}

void TestTranscoderRun::judgesTheLog_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<int>>("durations");
    QTest::addColumn<int>("lastProgress"); // -1: none

    // The duration is reported as 205 whole seconds: 3 * 60 + 25, with the .47 not counted.
    const QByteArray duration = "printf '  Duration: 00:03:25.47, start: 0.000000, bitrate: 73 kb/s\\n'\n";
    // Both the progress line ended by \r and the one ended by \n count, and the last progress is
    // 7, from 00:00:07.50; the audio summary line adds nothing.
    QTest::newRow("reports, then a summary line")
        << duration + "WAIT\nprintf 'size=       1kB time=00:00:05.12 bitrate= 8.0kbits/s speed=1x\\r'\nsleep 0.3\n"
                      "printf 'size=       9kB time=00:00:07.50 bitrate= 9.1kbits/s speed=1x\\nvideo:0kB audio:9kB subtitle:0kB\\n'"
        << QString() << QList<int>{205} << 7;
    // Rows marked killed end with sleep 30. The run must end the script itself once the log
    // settles the outcome, and judgesTheLog then checks that its process group is gone.
    QTest::newRow("duration unknown: killed") << QByteArray("printf '  Duration: N/A, start: 0.000000\\n'\nsleep 30")
                                              << QStringLiteral("DURATION_UNKNOWN") << QList<int>() << -1;
    QTest::newRow("duration and an error line: killed")
        << duration + "printf 'Song.flv: Invalid data found when processing input\\n'\nsleep 30"
        << QStringLiteral("Invalid data found when processing input") << QList<int>() << -1;
    QTest::newRow("error line without duration: killed") << QByteArray("printf \"Unknown encoder 'x'\\n\"\nsleep 30")
                                                         << QStringLiteral("Unknown encoder") << QList<int>() << -1;
    // An empty duration, like one not in h:m:s form or none at all, gives DURATION_EMPTY, while
    // N/A gives DURATION_UNKNOWN.
    QTest::newRow("empty duration: killed") << QByteArray("printf '  Duration: , start: 0\\n'\nsleep 30")
                                            << QStringLiteral("DURATION_EMPTY") << QList<int>() << -1;
    QTest::newRow("duration not h:m:s: killed") << QByteArray("printf '  Duration: soon, start: 0\\n'\nsleep 30")
                                                << QStringLiteral("DURATION_EMPTY") << QList<int>() << -1;
    // Nothing is ever written, so the short duration wait limit set in makeRun ends the run.
    QTest::newRow("silent: duration wait limit") << QByteArray("sleep 30") << QStringLiteral("DURATION_EMPTY")
                                                 << QList<int>() << -1;
    QTest::newRow("ends without a duration line") << QByteArray("printf 'something else\\n'") << QStringLiteral("DURATION_EMPTY")
                                                  << QList<int>() << -1;
    // An error line with no duration is reported by its text even when the script exits by itself.
    QTest::newRow("ends with only an error line") << QByteArray("printf 'out.mp3: Operation not permitted\\n'\nexit 1")
                                                  << QStringLiteral("Operation not permitted") << QList<int>() << -1;
    // The error line is found once the script ends, after progress 1. Its prefix is dropped and
    // its first letter raised: 'Error: audio conversion failed' becomes 'Audio conversion failed'.
    QTest::newRow("error line after the duration: last scan")
        << duration + "WAIT\nprintf 'size= 1kB time=00:00:01.00 bitrate= 8kbits/s\\nError: audio conversion failed\\n'"
        << QStringLiteral("Audio conversion failed") << QList<int>{205} << 1;
    // With no known error line, the exit status names the failure: exit 3 gives 'FFMPEG exit code
    // 3', and the duration is still reported.
    QTest::newRow("failure without a known line") << duration + "printf 'Conversion failed!\\n'\nexit 3"
                                                  << QStringLiteral("FFMPEG exit code 3") << QList<int>{205} << -1;
    // time=N/A gives no progress value but no error either.
    QTest::newRow("time not h:m:s: no progress") << duration + "printf 'size=N/A time=N/A bitrate=N/A\\n'"
                                                 << QString() << QList<int>{205} << -1;
}

void TestTranscoderRun::judgesTheLog()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    QFETCH(QList<int>, durations);
    QFETCH(int, lastProgress);
    // Every WAIT placeholder becomes the marker loop, because QByteArray::replace replaces all
    // occurrences.
    script.replace("WAIT", waitForDurationReport());
    auto run = makeRun(installFakeTranscoder(script));
    // None of these scripts reads its arguments; any command line will do.
    const Outcome outcome = runToEnd(*run, {QStringLiteral("-i"), QStringLiteral("in.flv")});
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.durations, durations);
    QCOMPARE(outcome.progress.isEmpty() ? -1 : outcome.progress.constLast(), lastProgress);
    // The pid file shows that the script ran, and its process group must be gone after every row,
    // killed or not.
    const qint64 pid = fakeTranscoderPid();
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(pid), eventWaitMs);
}

void TestTranscoderRun::stopEndsTheToolAndItsChildren()
{
    // 'survived' can only be echoed once the 30 s sleep ends by itself.
    auto run = makeRun(installFakeTranscoder("printf '  Duration: 00:00:40.00, start: 0.000000\\n'\nsleep 30\necho survived"));
    QSignalSpy durations(run.get(), &TranscoderRun::durationKnown);
    QSignalSpy finished(run.get(), &TranscoderRun::finished);
    run->start({});
    QVERIFY(durations.wait(5000));
    const qint64 pid = fakeTranscoderPid();
    // Checked alive before stop, so the later 'gone' check shows that stop ended it.
    QVERIFY(processGroupAlive(pid));

    run->stop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(pid), eventWaitMs);
    QFile log(transcodeLogPath(*m_runFolder));
    // A missing log passes; if the log exists, it must not contain the last line's output.
    QVERIFY(!log.open(QIODevice::ReadOnly) || !log.readAll().contains("survived"));
}

void TestTranscoderRun::cannotStart_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no transcoder found") << QStringLiteral("missing");
    QTest::newRow("log cannot be created") << QStringLiteral("log folder missing");
    QTest::newRow("log never appears") << QStringLiteral("log removed");
}

void TestTranscoderRun::cannotStart()
{
    QFETCH(QString, situation);
    QString program = findTranscoder(m_env->services().paths);
    QString logPath = transcodeLogPath(*m_runFolder);
    // 'missing' points at the fake's install path without installing anything there, 'log folder
    // missing' names a log in a never-created 'gone' folder, and the last row installs a fake that
    // deletes its first argument.
    if (situation == u"missing")
        program = m_env->programFolder() + QStringLiteral("ffmpeg/ffmpeg");
    else if (situation == u"log folder missing")
        logPath = m_runFolder->filePath(QStringLiteral("gone/conversion_output1.txt"));
    else
        program = installFakeTranscoder("rm -f \"$1\"\nsleep 30");

    // The fake removes the log long before the first poll looks for it.
    auto run = makeRun(program, logPath);
    // These values override makeRun's for all three rows.
    run->setPollInterval(300);
    run->setLogWaitLimit(1000);
    // logPath is the only argument, so the log-removing fake receives it as $1.
    const Outcome outcome = runToEnd(*run, {logPath});
    // All three situations give the same error and no duration report.
    QCOMPARE(outcome.error, QStringLiteral("Cannot start FFMPEG"));
    QCOMPARE(outcome.durations, QList<int>());
}

QTEST_GUILESS_MAIN(TestTranscoderRun)
#include "tst_transcoderrun.moc"
