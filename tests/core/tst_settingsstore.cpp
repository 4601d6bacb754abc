#include "core/settings/settingsfile.h"
#include "core/settings/settingsstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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

private:
    QString settingsPath() const { return m_dir->filePath(u"config/Orvenna/Quaverly.json"_qs); }
    QString writerProgram() const { return QStringLiteral(QUAVERLY_BINARY_DIR "/bin/settingswriter"); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    QStringList m_problems;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_problems.clear();
    m_store = SettingsStore::openFile(settingsPath(), [this](const QString& problem) { m_problems.append(problem); });
}

void TestSettingsStore::missingValuesGiveTheirDefaults()
{
    QVERIFY(!m_store->contains(u"cbBitrate"_qs));
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 1);
    QCOMPARE(m_store->readBool(u"CheckBox1"_qs), false);
    QCOMPARE(m_store->readText(u"edOutputDir"_qs), QString());
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestSettingsStore::valuesKeepTheirType()
{
    m_store->write(u"edOutputDir"_qs, u"/home/zoë/Music/"_qs);
    m_store->write(u"spDecibels"_qs, -2147483647 - 1);
    m_store->write(u"cbBitrate"_qs, 2147483647);
    const auto reopened = SettingsStore::openFile(settingsPath());
    QCOMPARE(reopened->readText(u"edOutputDir"_qs), u"/home/zoë/Music/"_qs);
    QCOMPARE(reopened->readInt(u"spDecibels"_qs), -2147483647 - 1);
    QCOMPARE(reopened->readInt(u"cbBitrate"_qs), 2147483647);
}

void TestSettingsStore::booleansAreStoredAsNumbers()
{
    m_store->write(u"CheckBox1"_qs, true);
    m_store->write(u"CheckBox2"_qs, false);
    QCOMPARE(m_store->readInt(u"CheckBox1"_qs), 1);
    QCOMPARE(m_store->readInt(u"CheckBox2"_qs), 0);
    QCOMPARE(m_store->readBool(u"CheckBox2"_qs), false);
    m_store->write(u"CheckBox1"_qs, 2);
    QCOMPARE(m_store->readBool(u"CheckBox1"_qs), true);
}

void TestSettingsStore::readingAnotherTypeFails_data()
{
    QTest::addColumn<bool>("storeText");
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
    m_store->write(u"cbLang"_qs, QString());
    QVERIFY(m_store->contains(u"cbLang"_qs));
    QCOMPARE(m_store->readText(u"cbLang"_qs), QString());
}

void TestSettingsStore::rangesAreNotChecked()
{
    m_store->write(u"cbBitrate"_qs, 42);
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 42);
}

void TestSettingsStore::unreadableFileIsSetAsideAndReportedOnce()
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile garbage(settingsPath());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("{\"cbBitrate\": 4, \"edOutputDir\": \"/ho");
    garbage.close();

    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 1);
    QVERIFY(!m_store->contains(u"edOutputDir"_qs));
    QCOMPARE(m_problems.size(), 1);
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
    QCOMPARE(m_problems.size(), 1);
}

void TestSettingsStore::twoRunningCopiesLoseNoValue()
{
    constexpr int valuesEach = 150;
    QProcess first;
    QProcess second;
    first.start(writerProgram(), { settingsPath(), u"a"_qs, QString::number(valuesEach) });
    second.start(writerProgram(), { settingsPath(), u"b"_qs, QString::number(valuesEach) });
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    for (int i = 0; i < valuesEach; ++i) {
        QCOMPARE(m_store->readInt(u"a"_qs + QString::number(i)), i);
        QCOMPARE(m_store->readInt(u"b"_qs + QString::number(i)), i);
    }
    QVERIFY(m_problems.isEmpty());
}

void TestSettingsStore::killedWriterNeverLeavesATornFile()
{
    m_store->write(u"edOutputDir"_qs, u"/home/me/Music/"_qs);
    for (int round = 0; round < 12; ++round) {
        const qint32 before = m_store->contains(u"counter"_qs) ? m_store->readInt(u"counter"_qs) : -1;
        QProcess writer;
        writer.start(writerProgram(), { settingsPath(), u"counter"_qs, u"0"_qs });
        QVERIFY(writer.waitForStarted());
        // Kill it in the middle of its stream of writes, not before its first one.
        QTRY_VERIFY_WITH_TIMEOUT(m_store->readInt(u"counter"_qs) != before, 20000);
        QTest::qWait(QRandomGenerator::global()->bounded(60));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(5000));

        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());
        QCOMPARE(m_store->readText(u"edOutputDir"_qs), u"/home/me/Music/"_qs);
    }
    // Our own next write is not held up by the killed writer's lock.
    m_store->write(u"cbAudioCodec"_qs, 3);
    QCOMPARE(m_store->readInt(u"cbAudioCodec"_qs), 3);
    QVERIFY(m_problems.isEmpty());
}

// Another copy holds the lock (here: this test): the write returns at once, the value reads back
// at once, and it reaches the file as soon as the lock is free.
void TestSettingsStore::lockedFileNeverBlocksNorLosesAValue()
{
    m_store->write(u"cbBitrate"_qs, 2);
    QLockFile other(settingsPath() + u".lock"_qs);
    QVERIFY(other.tryLock(0));
    QElapsedTimer writing;
    writing.start();
    m_store->write(u"cbBitrate"_qs, 7);
    m_store->write(u"edOutputDir"_qs, u"/music/"_qs);
    QVERIFY2(writing.elapsed() < 1000, qPrintable(QString::number(writing.elapsed())));
    QCOMPARE(m_store->readInt(u"cbBitrate"_qs), 7);
    QCOMPARE(m_store->readText(u"edOutputDir"_qs), u"/music/"_qs);
    QCOMPARE(SettingsStore::openFile(settingsPath())->readInt(u"cbBitrate"_qs), 2);

    QTest::qWait(300);
    other.unlock();
    QTRY_COMPARE(SettingsStore::openFile(settingsPath())->readInt(u"cbBitrate"_qs), 7);
    QCOMPARE(SettingsStore::openFile(settingsPath())->readText(u"edOutputDir"_qs), u"/music/"_qs);
    QVERIFY(m_problems.isEmpty());
}

void TestSettingsStore::lockNeverFreedIsReportedOnce()
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QStringList problems;
    auto file = std::make_unique<SettingsFile>(settingsPath(), [&problems](const QString& p) { problems.append(p); });
    file->setLockWaitLimit(500);
    QLockFile other(settingsPath() + u".lock"_qs);
    QVERIFY(other.tryLock(0));
    file->write(u"cbBitrate"_qs, 5);
    QTRY_COMPARE(problems.size(), 1);
    QVERIFY2(problems.constFirst().contains(u"locked"_qs), qPrintable(problems.constFirst()));
    QCOMPARE(file->read(u"cbBitrate"_qs), std::optional<StoredValue>(qint32(5))); // still in memory
    file->write(u"cbBitrate"_qs, 6);
    QTest::qWait(800);
    QCOMPARE(problems.size(), 1);
    // Freed at last: the store's end writes what waited.
    other.unlock();
    file.reset();
    QCOMPARE(SettingsStore::openFile(settingsPath())->readInt(u"cbBitrate"_qs), 6);
}

void TestSettingsStore::pathThatIsAFolderIsReportedOnce()
{
    QVERIFY(QDir().mkpath(settingsPath()));
    for (int i = 0; i < 3; ++i) {
        m_store->write(u"cbBitrate"_qs, i);
        (void)m_store->contains(u"cbAudioCodec"_qs);
    }
    QTRY_COMPARE(m_problems.size(), 1);
    QVERIFY2(m_problems.constFirst().contains(settingsPath()), qPrintable(m_problems.constFirst()));
    QTest::qWait(300);
    QCOMPARE(m_problems.size(), 1);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
