/*
 * Tests a settings store that keeps named integer, boolean and text values in a JSON file. It
 * checks defaults for missing names, type checks on read, and how the store copes with a damaged
 * file, a held lock, concurrent or killed writers, and a path that is a folder, FIFO, link or
 * oversized file. Qt Test calls init before each test. init gives every test a fresh temporary
 * folder, an empty m_problems list and a store whose problem reports land in m_problems, so each
 * test can count the reports it caused. Tests that need other processes start the settingswriter
 * program on the same path. Waits for background writes poll with QTRY macros, bounded by
 * eventWaitMs.
 */
#include "core/settings/settingsfile.h"
#include "core/settings/settingsstore.h"
#include "environment/eventwait.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What is put at the settings path.
enum class PathKind { Fifo, Folder, OversizedFile, LinkToFifo, RegularFile };

// A valid settings object of about size bytes that sets cbBitrate to 4.
QByteArray settingsObjectOfSize(qint64 size)
{
    // The object adds 31 bytes around the padding, so size 64 gives 95 bytes and 2 << 20 gives
    // 2097183. The padding is plain 'x' characters, so the result is always valid JSON.
    return "{\"cbBitrate\": 4, \"padding\": \"" + QByteArray(size, 'x') + "\"}";
}

bool makeFifo(const QString& path)
{
    // Mode 0600 limits the FIFO to its owner. mkfifo fails when anything already exists at the
    // path, which gives false.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Lets a reader that waits on the FIFO go on: a writer that opens and closes at once gives it
// the end of the file.
void releaseFifoReader(const QString& path)
{
    // Opening the write end of a FIFO with O_NONBLOCK fails at once when no reader has it open, so
    // this call never hangs. In that case writer is negative and nothing is closed.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
}

// The seed of a test's random choices: QUAVERLY_TEST_SEED when set, else a fresh one. It is printed,
// so that a run that failed can be repeated with the same choices.
quint32 randomSeed(const char* testName)
{
    bool given = false;
    // toUInt clears given when the variable is unset or not a number, and a fresh system seed is
    // used instead.
    const quint32 seed = qEnvironmentVariable("QUAVERLY_TEST_SEED").toUInt(&given);
    const quint32 used = given ? seed : QRandomGenerator::system()->generate();
    qInfo("%s: random seed %u (QUAVERLY_TEST_SEED=%u repeats it)", testName, used, used);
    return used;
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void missingValuesGiveTheirDefaults();
    void valuesKeepTheirType();
    void booleansAreStoredAsNumbers();
    void readingAnotherTypeFails_data();
    void readingAnotherTypeFails();
    void emptyTextIsAValue();
    void rangesAreNotChecked();
    void unreadableFileIsSetAsideAndReportedOnce();
    void twoRunningCopiesLoseNoValue();
    void killedWriterNeverLeavesATornFile();
    void lockedFileNeverBlocksNorLosesAValue();
    void lockNeverFreedIsReportedOnce();
    void pathThatIsAFolderIsReportedOnce();
    void onlyARegularFileOfSettingsSizeIsReadOrReplaced_data();
    void onlyARegularFileOfSettingsSizeIsReadOrReplaced();

private:
    // init does not create the config/Orvenna folders. Tests that place something at the path call
    // mkpath on the parent first.
    QString settingsPath() const { return m_dir->filePath(u"config/Orvenna/Quaverly.json"_qs); }
    QString writerProgram() const { return QStringLiteral(QUAVERLY_BINARY_DIR "/bin/settingswriter"); }
    // Held by pointer so init can replace the folder for each test. The old QTemporaryDir removes
    // its contents when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    QStringList m_problems;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_problems.clear();
    // The callback captures this, so every report from this store is appended to the current
    // test's m_problems.
    m_store = SettingsStore::openFile(settingsPath(), [this](const QString& problem) { m_problems.append(problem); });
}

void TestSettingsStore::missingValuesGiveTheirDefaults()
{
    // Defaults differ per name: cbBitrate gives 1, not 0. Reading them must not create the file
    // either.
    QVERIFY(!m_store->contains(u"cbBitrate"_qs));
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 1);
    QCOMPARE(m_store->readBool(u"CheckBox1"_qs), false);
    QCOMPARE(m_store->readText(u"edOutputDir"_qs), QString());
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestSettingsStore::valuesKeepTheirType()
{
    m_store->write(u"edOutputDir"_qs, u"/home/zoë/Music/"_qs);
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int, so
    // -2147483648 would have type long.
    m_store->write(u"spDecibels"_qs, -2147483647 - 1);
    m_store->write(u"cbBitrate"_qs, 2147483647);
    // The second store reads the file, so this expects the writes to be on disk once write
    // returns, as long as no other copy holds the lock.
    const auto reopened = SettingsStore::openFile(settingsPath());
    QCOMPARE(reopened->readText(u"edOutputDir"_qs), u"/home/zoë/Music/"_qs);
    QCOMPARE(reopened->readInt(u"spDecibels"_qs), -2147483647 - 1);
    QCOMPARE(reopened->readInt(u"cbBitrate"_qs), 2147483647);
}

void TestSettingsStore::booleansAreStoredAsNumbers()
{
    m_store->write(u"CheckBox1"_qs, true);
    m_store->write(u"CheckBox2"_qs, false);
    // true and false are stored as 1 and 0, which is why readInt accepts them.
    QCOMPARE(m_store->readInt(u"CheckBox1"_qs), 1);
    QCOMPARE(m_store->readInt(u"CheckBox2"_qs), 0);
    QCOMPARE(m_store->readBool(u"CheckBox2"_qs), false);
    m_store->write(u"CheckBox1"_qs, 2);
    // Any nonzero number reads as true, so 2 does too.
    QCOMPARE(m_store->readBool(u"CheckBox1"_qs), true);
}

void TestSettingsStore::readingAnotherTypeFails_data()
{
    QTest::addColumn<bool>("storeText");
    // readAs picks the reader: 0 is readInt, 1 is readBool, and 2 falls to the switch's default,
    // readText.
    QTest::addColumn<int>("readAs");
    QTest::newRow("text read as integer") << true << 0;
    QTest::newRow("text read as boolean") << true << 1;
    QTest::newRow("integer read as text") << false << 2;
}

void TestSettingsStore::readingAnotherTypeFails()
{
    QFETCH(bool, storeText);
    QFETCH(int, readAs);
    const QString name = u"cbFrequency"_qs;
    if (storeText)
        m_store->write(name, u"2"_qs);
    else
        m_store->write(name, 2);
    switch (readAs) {
    case 0:
        // The text "2" is not converted to a number; the mismatch throws instead.
        QVERIFY_THROWS_EXCEPTION(SettingsTypeError, m_store->readInt(name));
        break;
    case 1:
        QVERIFY_THROWS_EXCEPTION(SettingsTypeError, m_store->readBool(name));
        break;
    default:
        QVERIFY_THROWS_EXCEPTION(SettingsTypeError, m_store->readText(name));
    }
    // Writing replaces the value whatever its earlier type.
    m_store->write(name, 1);
    QCOMPARE(m_store->readInt(name), 1);
}

void TestSettingsStore::emptyTextIsAValue()
{
    // An empty text is stored as a value, so contains is true afterwards. A missing name would
    // give false.
    m_store->write(u"cbLang"_qs, QString());
    QVERIFY(m_store->contains(u"cbLang"_qs));
    QCOMPARE(m_store->readText(u"cbLang"_qs), QString());
}

void TestSettingsStore::rangesAreNotChecked()
{
    // 42 is not one of the usual bitrate choices, yet it reads back unchanged.
    m_store->write(u"cbBitrate"_qs, 42);
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 42);
}

void TestSettingsStore::unreadableFileIsSetAsideAndReportedOnce()
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile garbage(settingsPath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // The JSON is cut off inside a string, so the whole file fails to parse. Even its complete
    // cbBitrate entry must not be used.
    garbage.write("{\"cbBitrate\": 4, \"edOutputDir\": \"/ho");
    garbage.close();

    // The first access finds the file unreadable, returns the default 1 and makes the single
    // report counted below.
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 1);
    QVERIFY(!m_store->contains(u"edOutputDir"_qs));
    QCOMPARE(m_problems.size(), 1);
    // The bad file is renamed beside the settings path with a suffix after
    // Quaverly.json.unreadable-. The report must name that copy.
    const QStringList aside
        = QDir(QFileInfo(settingsPath()).absolutePath()).entryList({ u"Quaverly.json.unreadable-*"_qs }, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(m_problems.constFirst().contains(aside.constFirst()));

    // The kept copy is untouched by later writes, which start a fresh file.
    m_store->write(u"cbBitrate"_qs, 6);
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 6);
    QFile kept(QFileInfo(settingsPath()).absolutePath() + u'/' + aside.constFirst());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().endsWith("/ho"));
    // The later write starts a new file without a second report.
    QCOMPARE(m_problems.size(), 1);
}

void TestSettingsStore::twoRunningCopiesLoseNoValue()
{
    // Each process writes 150 values, so 300 must survive the overlap. The 60000 ms waits give
    // slow machines room.
    constexpr int valuesEach = 150;
    QProcess first;
    QProcess second;
    // The arguments are the settings path, a name prefix and a count. Afterwards the test expects
    // names a0 to a149 and b0 to b149, each holding its own index.
    first.start(writerProgram(), { settingsPath(), u"a"_qs, QString::number(valuesEach) });
    second.start(writerProgram(), { settingsPath(), u"b"_qs, QString::number(valuesEach) });
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    // m_store was opened before either writer ran, yet it must see every value. Its reads must
    // therefore pick up what other processes wrote.
    for (int i = 0; i < valuesEach; ++i) {
        QCOMPARE(m_store->readInt(u"a"_qs + QString::number(i)), i);
        QCOMPARE(m_store->readInt(u"b"_qs + QString::number(i)), i);
    }
    QVERIFY(m_problems.isEmpty());
}

void TestSettingsStore::killedWriterNeverLeavesATornFile()
{
    m_store->write(u"edOutputDir"_qs, u"/home/me/Music/"_qs);
    QRandomGenerator random(randomSeed(QTest::currentTestFunction()));
    for (int round = 0; round < 12; ++round) {
        // -1 stands for a missing counter, so the first round also waits for a real change.
        const qint32 before = m_store->contains(u"counter"_qs) ? m_store->readInt(u"counter"_qs) : -1;
        QProcess writer;
        writer.start(writerProgram(), { settingsPath(), u"counter"_qs, u"0"_qs });
        QVERIFY(writer.waitForStarted());
        // Kill it in the middle of its stream of writes, not before its first one.
        QTRY_VERIFY_WITH_TIMEOUT(m_store->readInt(u"counter"_qs) != before, 20000);
        // A random delay of 0 to 59 ms moves the kill to a different point in each round. The
        // printed seed lets a failing run be repeated.
        QTest::qWait(random.bounded(60));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(5000));

        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error {};
        // After every kill the whole file must still parse as one JSON object.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());
        // The value written before the loop must survive all twelve rounds of interrupted writes.
        QCOMPARE(m_store->readText(u"edOutputDir"_qs), u"/home/me/Music/"_qs);
    }
    // Our own next write is not held up by the killed writer's lock.
    m_store->write(u"cbAudioCodec"_qs, 3);
    QCOMPARE(m_store->readInt(u"cbAudioCodec"_qs), 3);
    // An empty list also means the lock the killed writer left behind is never reported as a
    // problem.
    QVERIFY(m_problems.isEmpty());
}

// Another copy holds the lock (here: this test): the write returns at once, the value reads back
// at once, and it reaches the file as soon as the lock is free.
void TestSettingsStore::lockedFileNeverBlocksNorLosesAValue()
{
    m_store->write(u"cbBitrate"_qs, 2);
    // The store's lock file is the settings path plus .lock. tryLock(0) takes it without waiting,
    // standing in for another running copy.
    QLockFile other(settingsPath() + u".lock"_qs);
    QVERIFY(other.tryLock(0));
    QElapsedTimer writing;
    writing.start();
    m_store->write(u"cbBitrate"_qs, 7);
    m_store->write(u"edOutputDir"_qs, u"/music/"_qs);
    // Both writes together must finish within 1000 ms while the lock is held.
    QVERIFY2(writing.elapsed() < 1000, qPrintable(QString::number(writing.elapsed())));
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 7);
    QCOMPARE(m_store->readText(u"edOutputDir"_qs), u"/music/"_qs);
    // A fresh store reads the file, which still holds the 2 written before locking, while m_store
    // answers 7 from memory.
    QCOMPARE(SettingsStore::openFile(settingsPath())->readInt(u"cbBitrate"_qs), 2);

    QTest::qWait(300);
    other.unlock();
    // No further write is made here, so the values must reach the file on their own once the lock
    // is freed. Each poll opens a new store to read the file.
    QTRY_COMPARE_WITH_TIMEOUT(SettingsStore::openFile(settingsPath())->readInt(u"cbBitrate"_qs), 7, eventWaitMs);
    QCOMPARE(SettingsStore::openFile(settingsPath())->readText(u"edOutputDir"_qs), u"/music/"_qs);
    QVERIFY(m_problems.isEmpty());
}

void TestSettingsStore::lockNeverFreedIsReportedOnce()
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QStringList problems;
    // A SettingsFile is used directly so that its lock wait can be cut to 500 ms.
    auto file = std::make_unique<SettingsFile>(settingsPath(), [&problems](const QString& p) { problems.append(p); });
    file->setLockWaitLimit(500);
    QLockFile other(settingsPath() + u".lock"_qs);
    QVERIFY(other.tryLock(0));
    file->write(u"cbBitrate"_qs, 5);
    // After the 500 ms limit, exactly one report arrives and it must mention that the file is
    // locked.
    QTRY_COMPARE_WITH_TIMEOUT(problems.size(), 1, eventWaitMs);
    QVERIFY2(problems.constFirst().contains(u"locked"_qs), qPrintable(problems.constFirst()));
    // read gives an optional StoredValue; the 5 is held in memory even though the file could not
    // be written.
    QCOMPARE(file->read(u"cbBitrate"_qs), std::optional<StoredValue>(qint32(5))); // still in memory
    file->write(u"cbBitrate"_qs, 6);
    // Another write and 800 ms more under the same held lock must not add a second report.
    QTest::qWait(800);
    QCOMPARE(problems.size(), 1);
    // Freed at last: the store's end writes what waited.
    other.unlock();
    // Destroying the SettingsFile after unlocking writes the pending values. The file ends with 6,
    // the last value written.
    file.reset();
    QCOMPARE(SettingsStore::openFile(settingsPath())->readInt(u"cbBitrate"_qs), 6);
}

void TestSettingsStore::pathThatIsAFolderIsReportedOnce()
{
    // mkpath creates a folder at the settings path itself, not just its parent.
    QVERIFY(QDir().mkpath(settingsPath()));
    // Three writes and three lookups all meet the folder, but only one report may result.
    for (int i = 0; i < 3; ++i) {
        m_store->write(u"cbBitrate"_qs, i);
        (void)m_store->contains(u"cbAudioCodec"_qs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_problems.size(), 1, eventWaitMs);
    QVERIFY2(m_problems.constFirst().contains(settingsPath()), qPrintable(m_problems.constFirst()));
    // The extra 300 ms catches a late second report.
    QTest::qWait(300);
    QCOMPARE(m_problems.size(), 1);
}

void TestSettingsStore::onlyARegularFileOfSettingsSizeIsReadOrReplaced_data()
{
    QTest::addColumn<PathKind>("kind");
    // Only a plain regular file of normal size is usable. Every other kind must give defaults and
    // one report.
    QTest::addColumn<bool>("usable");
    QTest::newRow("FIFO") << PathKind::Fifo << false;
    QTest::newRow("folder") << PathKind::Folder << false;
    QTest::newRow("file over 1 MiB") << PathKind::OversizedFile << false;
    QTest::newRow("link to a FIFO") << PathKind::LinkToFifo << false;
    QTest::newRow("regular file") << PathKind::RegularFile << true;
}

// Reads and writes finish at once whatever sits at the path; a file that is not a few-KiB
// regular file is reported once, gives the defaults, and is left exactly as it was.
void TestSettingsStore::onlyARegularFileOfSettingsSizeIsReadOrReplaced()
{
    QFETCH(PathKind, kind);
    QFETCH(bool, usable);
    const QString path = settingsPath();
    // For LinkToFifo the FIFO sits elsewhere and the settings path is a link to it.
    // releaseFifoReader must open that target.
    const QString fifo = kind == PathKind::LinkToFifo ? m_dir->filePath(u"elsewhere.fifo"_qs) : path;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QByteArray contents;
    switch (kind) {
    case PathKind::Fifo:
        QVERIFY(makeFifo(path));
        break;
    case PathKind::LinkToFifo:
        QVERIFY(makeFifo(fifo));
        // On Unix QFile::link makes a symbolic link.
        QVERIFY(QFile::link(fifo, path));
        break;
    case PathKind::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    case PathKind::OversizedFile:
    case PathKind::RegularFile: {
        // 2 << 20 gives 2 MiB of padding, over the 1 MiB that the row name sets as the limit. The
        // regular file gets 64 bytes.
        contents = settingsObjectOfSize(kind == PathKind::OversizedFile ? (qint64(2) << 20) : 64);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
        break;
    }
    }

    // The store lives and dies in a thread of its own, so that a store that blocks fails this
    // test instead of hanging the suite.
    QStringList problems;
    qint32 bitrate = 0;
    qint32 codec = 0;
    std::atomic<bool> done = false;
    // The thread writes problems, bitrate and codec through references. join below makes those
    // writes visible to this thread before they are checked.
    std::thread user([&] {
        {
            // The inner block destroys the store before done is set, so any work in its destructor
            // is covered by the 10 s guard too.
            const auto store = SettingsStore::openFile(path, [&problems](const QString& p) { problems.append(p); });
            bitrate = store->readInt(u"cbBitrate"_qs);
            store->write(u"cbAudioCodec"_qs, 3);
            codec = store->readInt(u"cbAudioCodec"_qs);
        }
        done = true;
    });
    QDeadlineTimer guard(10000);
    // qWait keeps the event loop running while the thread works.
    while (!done && !guard.hasExpired())
        QTest::qWait(10);
    const bool blocked = !done;
    while (!done) // a blocked store waits on the FIFO: let it go so the thread can be joined
        releaseFifoReader(fifo);
    user.join();
    // This check comes after join because QVERIFY2 returns on failure, and destroying a joinable
    // std::thread calls std::terminate.
    QVERIFY2(!blocked, "the store blocked on what is at the settings path");

    // 4 comes from the file's own cbBitrate, and 1 is the default used when the file is not read.
    QCOMPARE(bitrate, usable ? 4 : 1);
    QCOMPARE(codec, 3); // kept in memory for the session when the file is not usable
    QCOMPARE(problems.size(), usable ? 0 : 1);
    if (!usable)
        QVERIFY2(problems.constFirst().contains(path), qPrintable(problems.constFirst()));
    const QFileInfo after(path);
    switch (kind) {
    case PathKind::Fifo:
    case PathKind::LinkToFifo:
        // QFileInfo follows the link, so in both FIFO cases the FIFO must still be there, not
        // replaced by a file or folder.
        QVERIFY(!after.isFile() && !after.isDir());
        break;
    case PathKind::Folder:
        QVERIFY(after.isDir());
        break;
    case PathKind::OversizedFile: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The oversized file must be byte-for-byte unchanged.
        QVERIFY(file.readAll() == contents);
        break;
    }
    case PathKind::RegularFile:
        // The regular file is rewritten to keep its old cbBitrate and add the new cbAudioCodec.
        QCOMPARE(SettingsStore::openFile(path)->readInt(u"cbAudioCodec"_qs), 3);
        QCOMPARE(SettingsStore::openFile(path)->readInt(u"cbBitrate"_qs), 4);
        break;
    }
}

// QTEST_GUILESS_MAIN builds main with a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
