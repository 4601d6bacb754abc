/*
 * Checks small file helpers against real files in one temporary folder: the size of a file, a
 * private folder for one run that is removed with its files, finding a data file in the program
 * folder or a shared one, and adding a trailing separator. Every slot writes its fixtures through
 * write() into the same QTemporaryDir, which lives as long as the test object, so fixture names
 * must not clash between slots.
 */
#include "core/platform/apppaths.h"
#include "core/platform/filehelpers.h"
#include "core/platform/runtempfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


class TestFileHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileSizeOfMissingAndEmptyFiles();
    void runTempFolderIsPrivateAndRemovedWithItsFiles();
    void dataPathPrefersTheProgramFolder();
    void trailingSeparator_data();
    void trailingSeparator();

private:
    QTemporaryDir m_dir;
    QString write(const QString& name, const QByteArray& bytes);
};

// Gives the full path of the file it wrote. A failed open or a short write calls qFatal, which
// ends the whole test program and not only the current slot.
QString TestFileHelpers::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return path;
}

void TestFileHelpers::fileSizeOfMissingAndEmptyFiles()
{
    // A missing file gives -1, so it is never mistaken for an existing empty file, which gives 0.
    QCOMPARE(fileSize64(m_dir.filePath(u"missing"_qs)), qint64(-1));
    QCOMPARE(fileSize64(write(u"empty"_qs, {})), qint64(0));
    QCOMPARE(fileSize64(write(u"5001"_qs, QByteArray(5001, 'a'))), qint64(5001));
}

void TestFileHelpers::runTempFolderIsPrivateAndRemovedWithItsFiles()
{
    QString folder;
    {
        // The inner scope destroys run before the last check, so that check sees the folder after
        // run's destructor has finished.
        RunTempFolder run(m_dir.path());
        QVERIFY(run.isValid());
        folder = run.path();
        // The path ends in a slash and lies inside the base folder that was passed in.
        QVERIFY(folder.endsWith(u'/'));
        QVERIFY(folder.startsWith(m_dir.path()));
        const auto permissions = QFile::permissions(folder);
        // Group and others may not read the folder, and others may not write to it.
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        // media is destroyed before run and closes the file, but the file is still in the folder
        // when run goes, so run must remove a folder that is not empty.
        QFile media(run.filePath(u"Song.flv"_qs));
        QVERIFY(media.open(QIODevice::WriteOnly));
    }
    QVERIFY(!QDir(folder).exists());
}

void TestFileHelpers::dataPathPrefersTheProgramFolder()
{
    QDir root(m_dir.path());
    // sound exists only under program and Langs only under share, so each file looked up below can
    // be found in only one place.
    root.mkpath(u"program/sound"_qs);
    root.mkpath(u"share/Langs"_qs);
    write(u"share/Langs/English.ini"_qs, "[Language]");
    write(u"program/sound/chime.wav"_qs, "RIFF");
    const AppPaths paths(root.filePath(u"program"_qs), root.filePath(u"share"_qs));
    // The program folder comes back with a trailing slash even though it was passed without one.
    QCOMPARE(paths.programFolder(), root.filePath(u"program/"_qs));
    QCOMPARE(paths.dataPath(u"sound/chime.wav"_qs), root.filePath(u"program/sound/chime.wav"_qs));
    QCOMPARE(paths.dataPath(u"Langs/English.ini"_qs), root.filePath(u"share/Langs/English.ini"_qs));
    // Found in neither folder: the path falls back to the program folder.
    QCOMPARE(paths.dataPath(u"Langs/Missing.ini"_qs), root.filePath(u"program/Langs/Missing.ini"_qs));
}

void TestFileHelpers::trailingSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("added") << u"/home/me/Music"_qs << u"/home/me/Music/"_qs;
    QTest::newRow("kept single") << u"/home/me/Music/"_qs << u"/home/me/Music/"_qs;
    QTest::newRow("root") << u"/"_qs << u"/"_qs;
    // A null folder stays null and does not become the root "/".
    QTest::newRow("empty stays empty") << QString() << QString();
}

void TestFileHelpers::trailingSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(withTrailingSeparator(folder), expected);
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
