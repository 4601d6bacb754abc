// The files a run makes in the output folder: every name a run gives fits the file system with
// its number and extension, and a finished file is readable as the user's umask says.

#include "core/history/outputfile.h"
#include "core/history/outputname.h"
#include "media/mediaclips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestOutputFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameLongTitleTwiceFitsTheFileSystem_data();
    void sameLongTitleTwiceFitsTheFileSystem();
    void finishedFileFollowsTheUmask_data();
    void finishedFileFollowsTheUmask();
};

void TestOutputFile::sameLongTitleTwiceFitsTheFileSystem_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");

    QTest::newRow("ASCII letters, .mp3") << QString(300, u'a') << QStringLiteral("mp3");
    QTest::newRow("ASCII letters, .flac") << QString(300, u'a') << QStringLiteral("flac");
    QTest::newRow("two-byte letters") << QString(300, u'é') << QStringLiteral("flac");
    QTest::newRow("three-byte letters") << QString(300, u'日') << QStringLiteral("opus");
    QTest::newRow("four-byte emoji") << QStringLiteral("😀").repeated(100) << QStringLiteral("m4a");
    QTest::newRow("mixed widths") << QStringLiteral("aé日😀").repeated(40) << QStringLiteral("ogg");
    QTest::newRow("fits alone and with one digit, not with two") << QString(247, u'b') << QStringLiteral("mp3");
}

// Twelve rows of one run share the title: the tenth and later get a two-digit number.
void TestOutputFile::sameLongTitleTwiceFitsTheFileSystem()
{
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QTemporaryDir folder;
    const QString baseName = outputBaseName(title, OutputNameRules::Posix);
    RunOutputNames names;
    QSet<QString> given;
    for (int row = 1; row <= 12; ++row) {
        const QString path = names.claim(folder.path(), baseName, extension);
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QStringLiteral("row %1: %2 bytes").arg(row).arg(name.toUtf8().size())));
        QVERIFY2(name.endsWith(u'.' + extension), qPrintable(name));
        QVERIFY2(!given.contains(path), qPrintable(name));
        given.insert(path);
        if (row > 1)
            QVERIFY2(name.contains(QStringLiteral(" (%1).").arg(row)), qPrintable(name));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::NewOnly), qPrintable(QStringLiteral("row %1: %2").arg(row).arg(file.errorString())));
    }
}

void TestOutputFile::finishedFileFollowsTheUmask_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");

    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("002") << 002 << 0664;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("077") << 077 << 0600;
}

// A real conversion writes into the partial output, which is then moved into place.
void TestOutputFile::finishedFileFollowsTheUmask()
{
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir folder;
    const mode_t before = ::umask(static_cast<mode_t>(umask));
    const QString finalPath = folder.filePath(QStringLiteral("Song.mp3"));
    {
        PartialOutput partial(folder.path(), QStringLiteral("mp3"));
        const bool made = partial.isValid() && makeToneClip(partial.path(), 1) && partial.commit(finalPath);
        ::umask(before);
        QVERIFY2(made, qPrintable(partial.errorString()));
    }
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(finalPath).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), mode);
    QVERIFY(!probeAudioStream(finalPath).isEmpty());
    // Only the finished file is left in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("Song.mp3") });
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
