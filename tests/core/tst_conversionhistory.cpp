// What the program converted: answered while the file is there, kept across instances, merged
// between two programs, bounded, a damaged file reported and kept aside, and no file put in the
// history's place able to make the program wait.

#include "core/history/conversionhistory.h"
#include "core/history/convertedbefore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestConversionHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void answersWhileTheFileExists_data();
    void answersWhileTheFileExists();
    void everyAddressOfAVideoFindsItsRecord_data();
    void everyAddressOfAVideoFindsItsRecord();
    void keptAsJsonLines();
    void livesInTheDataFolder();
    void twoProgramsKeepEachOthersRecords();
    void busyLockKeepsTheRecordForLater();
    void goneFilesAndOldRecordsAreDropped();
    void damagedFileIsReportedAndKeptAside();
    void recordsAreAppended();
    void twoProgramsWritingAtOnceLoseNothing();
    void writeRefusedByTheLockIsRetried();
    void fifoInPlaceOfTheFileNeverBlocks();
    void runViewSaysWhenTheHistoryIsRead();

private:
    // A converted file in the output folder, made for real.
    ConversionRecord made(const QString& videoId, const QString& fileName, int minutesAgo = 0);
    QString historyFolder() const { return m_root.path() + u"/data"_s; }
    QStringList linesOfTheFile() const;

    QTemporaryDir m_root;
    QString m_output;
};

// Runs before every test function and every data row. Removing the whole temporary root and
// recreating only Music means no history file, lock or converted file from an earlier case can
// change the outcome of the next one.
void TestConversionHistory::init()
{
    QDir(m_root.path()).removeRecursively();
    m_output = m_root.path() + u"/Music"_s;
    QVERIFY(QDir().mkpath(m_output));
}

// Writes a few real bytes so the file exists on disk, because lookups answer only while the file
// is there. The timestamp counts back from now in UTC: minutesAgo 3 gives now minus 180 seconds.
ConversionRecord TestConversionHistory::made(const QString& videoId, const QString& fileName, int minutesAgo)
{
    QFile file(m_output + u'/' + fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write("audio");
    return { videoId, u"MP3"_s, m_output, fileName, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo) };
}

// Reads the history file directly rather than through a ConversionHistory, so counts reflect what
// is on disk. SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives two
// lines; a missing or unreadable file gives an empty list.
QStringList TestConversionHistory::linesOfTheFile() const
{
    QFile file(historyFolder() + u"/conversions.jsonl"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

void TestConversionHistory::answersWhileTheFileExists_data()
{
    QTest::addColumn<QString>("videoId");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("folder"); // relative to the output folder
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<bool>("found");

    // An empty folder column makes the lookup folder exactly m_output, the folder the record was
    // made with.
    QTest::newRow("same video, format and folder") << u"dQw4w9WgXcQ"_s << u"MP3"_s << QString() << false << true;
    // Appended to m_output, this names the same folder by a longer path through a sub folder that
    // need not exist; the row expects a match, so the lookup must compare folders as paths, not as
    // raw strings.
    QTest::newRow("folder written otherwise") << u"dQw4w9WgXcQ"_s << u"MP3"_s << u"/./sub/..//"_s << false << true;
    QTest::newRow("other format") << u"dQw4w9WgXcQ"_s << u"AAC"_s << QString() << false << false;
    QTest::newRow("other folder") << u"dQw4w9WgXcQ"_s << u"MP3"_s << u"/sub"_s << false << false;
    QTest::newRow("other video") << u"aaaaaaaaaa1"_s << u"MP3"_s << QString() << false << false;
    // Here the record stays in the history but its file is deleted before the lookup, and the
    // answer must be empty.
    QTest::newRow("file gone") << u"dQw4w9WgXcQ"_s << u"MP3"_s << QString() << true << false;
}

void TestConversionHistory::answersWhileTheFileExists()
{
    QFETCH(QString, videoId);
    QFETCH(QString, format);
    QFETCH(QString, folder);
    QFETCH(bool, removeFile);
    QFETCH(bool, found);
    ConversionHistory history(historyFolder());
    // The file name holds a non-ASCII dash and double quotes, so it must survive being written as
    // JSON and read back.
    QVERIFY(history.record(made(u"dQw4w9WgXcQ"_s, u"Song – \"Live\".mp3"_s)));
    const QString file = m_output + u"/Song – \"Live\".mp3"_s;
    if (removeFile)
        QVERIFY(QFile::remove(file));
    // A miss is an empty QString, not an error; problems() stays empty in every row, including the
    // row where the file is gone.
    QCOMPARE(history.convertedFile(videoId, format, m_output + folder), found ? file : QString());
    QCOMPARE(history.problems(), QStringList());
}

// The run knows rows by their page address: any form naming the same video finds its file.
void TestConversionHistory::everyAddressOfAVideoFindsItsRecord_data()
{
    QTest::addColumn<QString>("recordedAs");
    QTest::addColumn<QString>("askedAs");
    QTest::addColumn<bool>("found");

    const QString watch = u"http://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
    QTest::newRow("same address") << watch << watch << true;
    QTest::newRow("watch, then shared") << watch << u"https://youtu.be/dQw4w9WgXcQ?si=x"_s << true;
    QTest::newRow("short video, then watch with a start time")
        << u"https://www.youtube.com/shorts/dQw4w9WgXcQ"_s << u"https://m.youtube.com/watch?v=dQw4w9WgXcQ&t=42"_s
        << true;
    // The same video page in another form is found, but a different video id must not match even
    // though host and form are alike.
    QTest::newRow("another video") << watch << u"https://youtu.be/aaaaaaaaaa1"_s << false;
    // A page with no video in it finds nothing, even when it is asked for by exactly the address
    // it was recorded under.
    QTest::newRow("no video named") << u"https://www.youtube.com/@someone"_s << u"https://www.youtube.com/@someone"_s
                                    << false;
}

void TestConversionHistory::everyAddressOfAVideoFindsItsRecord()
{
    QFETCH(QString, recordedAs);
    QFETCH(QString, askedAs);
    QFETCH(bool, found);
    made(u"dQw4w9WgXcQ"_s, u"Song.mp3"_s);
    const QString file = m_output + u"/Song.mp3"_s;
    // ConvertedBefore takes the format as an integer where ConversionHistory takes a name;
    // elsewhere rows recorded with 0 are looked up as "MP3".
    const int mp3 = 0;
    ConvertedBefore converted(historyFolder());
    converted.record(recordedAs, mp3, file);
    QCOMPARE(converted.earlierFile(askedAs, mp3, m_output), found ? file : QString());
}

void TestConversionHistory::keptAsJsonLines()
{
    // The history lives in its own scope so it is gone before the file is read, showing the lines
    // are on disk and the lock file is not left behind.
    ConversionRecord record = made(u"dQw4w9WgXcQ"_s, u"Song.mp3"_s);
    {
        ConversionHistory history(historyFolder());
        QVERIFY(history.record(record));
        QVERIFY(history.record(made(u"aaaaaaaaaa1"_s, u"Other.mp3"_s)));
    }
    const QStringList lines = linesOfTheFile();
    QCOMPARE(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines.at(0).toUtf8()).object();
    QCOMPARE(first.value(u"videoId").toString(), u"dQw4w9WgXcQ"_s);
    QCOMPARE(first.value(u"format").toString(), u"MP3"_s);
    QCOMPARE(first.value(u"folder").toString(), m_output);
    QCOMPARE(first.value(u"fileName").toString(), u"Song.mp3"_s);
    // Times are stored in UTC with milliseconds, so the stored value compares equal to the
    // record's own time.
    QCOMPARE(QDateTime::fromString(first.value(u"convertedAt").toString(), Qt::ISODateWithMs),
        record.convertedAt.toUTC());
    // A fresh instance built from the same folder must find the record, which proves the file
    // alone carries the history.
    ConversionHistory reread(historyFolder());
    QCOMPARE(reread.convertedFile(u"dQw4w9WgXcQ"_s, u"MP3"_s, m_output), m_output + u"/Song.mp3"_s);
    QVERIFY(!QFile::exists(historyFolder() + u"/conversions.jsonl.lock"_s));
}

void TestConversionHistory::livesInTheDataFolder()
{
    // Test mode points AppDataLocation at a test location, so this case never touches the user's
    // real history.
    QStandardPaths::setTestModeEnabled(true);
    const ConversionHistory history;
    QCOMPARE(history.filePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/conversions.jsonl"_s);
    QStandardPaths::setTestModeEnabled(false);
}

// Both programs read the history before either wrote: each write merges what is on disk.
void TestConversionHistory::twoProgramsKeepEachOthersRecords()
{
    // Both instances load the empty history before either writes.
    ConversionHistory first(historyFolder());
    ConversionHistory second(historyFolder());
    QVERIFY(first.record(made(u"aaaaaaaaaa1"_s, u"One.mp3"_s)));
    // When the second instance writes, it merges the first's record from disk, so the file has
    // both lines and the second can find One.
    QVERIFY(second.record(made(u"aaaaaaaaaa2"_s, u"Two.mp3"_s)));
    QCOMPARE(linesOfTheFile().size(), 2);
    QCOMPARE(second.convertedFile(u"aaaaaaaaaa1"_s, u"MP3"_s, m_output), m_output + u"/One.mp3"_s);
    // The first instance has not reread the file since the second wrote, so Two stays unknown to
    // it until reload().
    QCOMPARE(first.convertedFile(u"aaaaaaaaaa2"_s, u"MP3"_s, m_output), QString());
    first.reload();
    QCOMPARE(first.convertedFile(u"aaaaaaaaaa2"_s, u"MP3"_s, m_output), m_output + u"/Two.mp3"_s);
}

void TestConversionHistory::busyLockKeepsTheRecordForLater()
{
    ConversionHistory history(historyFolder());
    QVERIFY(QDir().mkpath(historyFolder()));
    // Takes the history's lock under the same file name, as another program would; tryLock(0) does
    // not wait.
    auto other = std::make_unique<QLockFile>(historyFolder() + u"/conversions.jsonl.lock"_s);
    QVERIFY(other->tryLock(0));
    // With the lock held, record() reports false and writes nothing, yet the record stays in
    // memory and is found.
    QCOMPARE(history.record(made(u"aaaaaaaaaa1"_s, u"One.mp3"_s)), false);
    QCOMPARE(linesOfTheFile(), QStringList());
    QCOMPARE(history.convertedFile(u"aaaaaaaaaa1"_s, u"MP3"_s, m_output), m_output + u"/One.mp3"_s);
    // Freeing the lock lets the next record write both the pending record and the new one: two
    // lines.
    other.reset();
    QVERIFY(history.record(made(u"aaaaaaaaaa2"_s, u"Two.mp3"_s)));
    QCOMPARE(linesOfTheFile().size(), 2);
}

void TestConversionHistory::goneFilesAndOldRecordsAreDropped()
{
    ConversionHistory history(historyFolder());
    // Capacity 3 with ages 9, 8, 7, 6 and 5 minutes for records 1 to 5 keeps the newest three, 3
    // to 5, in file order.
    history.setCapacity(3);
    for (int i = 1; i <= 5; ++i)
        QVERIFY(history.record(made(u"aaaaaaaaaa%1"_s.arg(i), u"%1.mp3"_s.arg(i), 10 - i)));
    QStringList lines = linesOfTheFile();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains(u"aaaaaaaaaa3"_s) && lines.at(2).contains(u"aaaaaaaaaa5"_s));
    QCOMPARE(history.convertedFile(u"aaaaaaaaaa1"_s, u"MP3"_s, m_output), QString());

    // Without its file, record 4 is dropped before the capacity applies: after record 6 the file
    // holds 3, 5 and 6, where keeping by age alone would have kept 4, 5 and 6.
    QVERIFY(QFile::remove(m_output + u"/4.mp3"_s));
    QVERIFY(history.record(made(u"aaaaaaaaaa6"_s, u"6.mp3"_s)));
    lines = linesOfTheFile();
    QCOMPARE(lines.size(), 3);
    QVERIFY(!lines.join(u'\n').contains(u"aaaaaaaaaa4"_s));
    QVERIFY(lines.constLast().contains(u"aaaaaaaaaa6"_s));
}

void TestConversionHistory::damagedFileIsReportedAndKeptAside()
{
    QVERIFY(QDir().mkpath(historyFolder()));
    const ConversionRecord good = made(u"aaaaaaaaaa1"_s, u"One.mp3"_s);
    // The first line is a complete record. The other three are a line of stray bytes, an object
    // lacking most fields, and an unfinished last line with no newline; the report must count
    // these 3 lines.
    const QByteArray damaged = "{\"videoId\": \"aaaaaaaaaa1\", \"format\": \"MP3\", \"folder\": \"" + m_output.toUtf8()
        + "\", \"fileName\": \"One.mp3\", \"convertedAt\": \"2024-05-01T10:00:00.000Z\"}\n"
          "\x01\xff garbage\n{\"videoId\": \"x\"}\n{\"videoId\": \"aaaaaaaaaa2\", \"form";
    QFile file(historyFolder() + u"/conversions.jsonl"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    ConversionHistory history(historyFolder());
    QCOMPARE(history.problems().size(), 1);
    QVERIFY2(history.problems().constFirst().contains(u"3 lines"_s), qPrintable(history.problems().constFirst()));
    QCOMPARE(history.convertedFile(good.videoId, u"MP3"_s, m_output), m_output + u"/One.mp3"_s);
    // Nothing is written until the next record.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reading alone leaves the damaged file byte for byte as it was.
    QCOMPARE(file.readAll(), damaged);
    file.close();

    // The next record rewrites the file with the one good record plus Three and keeps the old
    // bytes aside in conversions.jsonl.bad.
    QVERIFY(history.record(made(u"aaaaaaaaaa3"_s, u"Three.mp3"_s)));
    QCOMPARE(linesOfTheFile().size(), 2);
    QFile aside(historyFolder() + u"/conversions.jsonl.bad"_s);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), damaged);
}

// What is in the file stays byte for byte: a record adds a line and rewrites nothing.
void TestConversionHistory::recordsAreAppended()
{
    QVERIFY(QDir().mkpath(historyFolder()));
    made(u"aaaaaaaaaa1"_s, u"One.mp3"_s);
    // Another program's way of writing the same record: keys in another order, a space.
    const QByteArray before = "{\"fileName\": \"One.mp3\", \"videoId\": \"aaaaaaaaaa1\", \"format\": \"MP3\", "
                              "\"folder\": \""
        + m_output.toUtf8() + "\", \"convertedAt\": \"2024-05-01T10:00:00.000Z\"}\n";
    QFile file(historyFolder() + u"/conversions.jsonl"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    ConversionHistory history(historyFolder());
    QCOMPARE(history.convertedFile(u"aaaaaaaaaa1"_s, u"MP3"_s, m_output), m_output + u"/One.mp3"_s);
    const ConversionRecord two = made(u"aaaaaaaaaa2"_s, u"Two.mp3"_s);
    QVERIFY(history.record(two));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // The foreign line, with its own key order and spacing, must stay an untouched prefix; only
    // the new line follows it.
    QVERIFY2(after.startsWith(before), after.constData());
    const QJsonObject added = QJsonDocument::fromJson(after.mid(before.size())).object();
    QCOMPARE(added, QJsonObject({ { u"videoId"_s, two.videoId }, { u"format"_s, two.format }, { u"folder"_s, m_output },
                        { u"fileName"_s, two.fileName }, { u"convertedAt"_s, two.convertedAt.toString(Qt::ISODateWithMs) } }));
    // The added line is compact JSON with its keys in alphabetical order and a closing newline.
    QCOMPARE(QString::fromUtf8(after.mid(before.size())),
        u"{\"convertedAt\":\"%1\",\"fileName\":\"Two.mp3\",\"folder\":\"%2\",\"format\":\"MP3\",\"videoId\":\"aaaaaaaaaa2\"}\n"_s
            .arg(two.convertedAt.toString(Qt::ISODateWithMs), m_output));
}

// Two programs note 300 rows each at the same moment: all 600 are in the file.
void TestConversionHistory::twoProgramsWritingAtOnceLoseNothing()
{
    constexpr int rowsEach = 300;
    // Ids are "v" plus the row padded with zeros to ten digits, so row 7 gives v0000000007,
    // matching the page addresses recorded below.
    for (int row = 0; row < 2 * rowsEach; ++row)
        made(u"v%1"_s.arg(row, 10, 10, QChar(u'0')), u"%1.mp3"_s.arg(row));
    // Each thread has its own ConvertedBefore, so the two share nothing but the file and its lock,
    // like two programs.
    const auto program = [this](int first) {
        ConvertedBefore converted(historyFolder());
        for (int row = first; row < first + rowsEach; ++row)
            converted.record(u"https://www.youtube.com/watch?v=v%1"_s.arg(row, 10, 10, QChar(u'0')), 0,
                m_output + u"/%1.mp3"_s.arg(row));
    };
    std::thread first(program, 0);
    std::thread second(program, rowsEach);
    first.join();
    second.join();

    // Six hundred lines means no append was lost or overwritten while the two threads took turns
    // at the lock.
    QCOMPARE(linesOfTheFile().size(), 2 * rowsEach);
    const ConversionHistory reread(historyFolder());
    for (int row = 0; row < 2 * rowsEach; ++row)
        QVERIFY2(!reread.convertedFile(u"v%1"_s.arg(row, 10, 10, QChar(u'0')), u"MP3"_s, m_output).isEmpty(), qPrintable(QString::number(row)));
}

// The lock is another program's when the row ends: the record is written once it is free,
// though no other row follows.
void TestConversionHistory::writeRefusedByTheLockIsRetried()
{
    made(u"aaaaaaaaaa1"_s, u"One.mp3"_s);
    QVERIFY(QDir().mkpath(historyFolder()));
    {
        // other is declared after converted, so at the closing brace it is destroyed first and
        // frees the lock while converted still exists. The refused record must reach the file
        // without any later record() call.
        ConvertedBefore converted(historyFolder());
        QLockFile other(historyFolder() + u"/conversions.jsonl.lock"_s);
        QVERIFY(other.tryLock(0));
        converted.record(u"https://youtu.be/aaaaaaaaaa1"_s, 0, m_output + u"/One.mp3"_s);
    }
    QCOMPARE(linesOfTheFile().size(), 1);
    QVERIFY(linesOfTheFile().constFirst().contains(u"aaaaaaaaaa1"_s));
}

// A FIFO where the history should be: reading and writing the history give up at once, with a
// problem to show, and leave the FIFO as it is.
void TestConversionHistory::fifoInPlaceOfTheFileNeverBlocks()
{
    QVERIFY(QDir().mkpath(historyFolder()));
    const QByteArray fifo = QFile::encodeName(historyFolder() + u"/conversions.jsonl"_s);
    // Puts a FIFO at the exact path of the history file, where opening it to read or write could
    // wait for a peer forever.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const ConversionRecord one = made(u"aaaaaaaaaa1"_s, u"One.mp3"_s);
    // The flags are shared with the worker thread; ended is atomic because the main thread polls
    // it while the worker runs.
    std::atomic<bool> ended = false;
    QStringList problems;
    bool written = true;
    // The history is made and used on its own thread, so an open that blocks cannot hang the test
    // thread.
    std::thread program([&] {
        ConversionHistory history(historyFolder());
        written = history.record(one);
        problems = history.problems();
        ended = true;
    });
    // The result is taken here, before any help is given, so only a history that gives up by
    // itself passes.
    const bool endedAtOnce = QTest::qWaitFor([&] { return ended.load(); }, 30000);
    // A program stuck on the FIFO is let go: a writer that comes and goes ends every read.
    for (int attempt = 0; !ended && attempt < 3000; ++attempt) {
        // A non-blocking open for writing lets a pending read-only open of the FIFO return, and
        // closing it ends any read with end of file; 3000 tries of 10 ms bound the wait to about
        // 30 seconds.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        QTest::qWait(10);
    }
    // Joining first is required because written and problems are set on the worker thread.
    program.join();
    QVERIFY(endedAtOnce);
    QVERIFY(!written);
    QVERIFY(!problems.isEmpty());
    QVERIFY2(problems.constFirst().contains(u"not a regular file"_s), qPrintable(problems.join(u'\n')));
    // stat shows the path is still a FIFO, not replaced by a regular file.
    struct stat status {};
    QCOMPARE(::stat(fifo.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

// The run's view reads the history on a worker thread and says when it has; what the run noted
// meanwhile is newer than what was read.
void TestConversionHistory::runViewSaysWhenTheHistoryIsRead()
{
    {
        ConversionHistory history(historyFolder());
        // Two records made five minutes ago, written and closed before the run's view exists.
        QVERIFY(history.record(made(u"aaaaaaaaaa1"_s, u"One.mp3"_s, 5)));
        QVERIFY(history.record(made(u"aaaaaaaaaa2"_s, u"Two.mp3"_s, 5)));
    }
    // Makes a newer file for the second video, which the run notes below.
    made(u"aaaaaaaaaa2"_s, u"Two again.mp3"_s);
    ConvertedBefore converted(historyFolder());
    QSignalSpy ready(&converted, &ConvertedBefore::ready);
    // This may be noted before the worker has finished reading; the check below requires it to win
    // over the older record read from disk.
    converted.record(u"https://youtu.be/aaaaaaaaaa2"_s, 0, m_output + u"/Two again.mp3"_s);
    // Processes events while waiting, up to 30 seconds, and requires exactly one ready signal.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 30000);
    QVERIFY(converted.isReady());
    QCOMPARE(converted.earlierFile(u"https://youtu.be/aaaaaaaaaa1"_s, 0, m_output), m_output + u"/One.mp3"_s);
    // The run's own newer note for the same video outranks the file recorded earlier.
    QCOMPARE(converted.earlierFile(u"https://youtu.be/aaaaaaaaaa2"_s, 0, m_output), m_output + u"/Two again.mp3"_s);
}

// Builds main with a QCoreApplication, since the cases need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestConversionHistory)
#include "tst_conversionhistory.moc"
