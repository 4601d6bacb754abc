// The run's temporary folders: a start removes those a program of ours left when it died, and
// nothing else.

#include "core/conversion/outputfile.h"
#include "core/platform/runtempfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished(5000);
    return process.processId() > 0 ? process.processId() : 999999;
}

} // namespace

class TestRunTempFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldersOfDeadRunsGo();
    void partialOutputsOfDeadRunsGo();
};

void TestRunTempFolder::foldersOfDeadRunsGo()
{
    QTemporaryDir base;
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QString dead = QString::number(deadPid);
    for (const QString& name : { QStringLiteral("quaverly-") + dead + QStringLiteral("-a1b2c3"),
             QStringLiteral("quaverly-") + own + QStringLiteral("-d4e5f6"), QStringLiteral("quaverly-g7h8i9"),
             QStringLiteral("other-") + dead + QStringLiteral("-x") }) {
        QVERIFY(QDir(base.path()).mkpath(name + QStringLiteral("/inner")));
        QFile media(base.filePath(name + QStringLiteral("/inner/Song.flv")));
        QVERIFY(media.open(QIODevice::WriteOnly));
    }
    const RunTempFolder running(base.path());
    QVERIFY(QDir(running.path()).dirName().startsWith(QStringLiteral("quaverly-") + own + u'-'));

    RunTempFolder::removeAbandoned(base.path());
    QStringList left = QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    left.removeOne(QDir(running.path()).dirName());
    QCOMPARE(left,
        QStringList({ QStringLiteral("other-") + dead + QStringLiteral("-x"),
            QStringLiteral("quaverly-") + own + QStringLiteral("-d4e5f6"), QStringLiteral("quaverly-g7h8i9") }));
}

void TestRunTempFolder::partialOutputsOfDeadRunsGo()
{
    QTemporaryDir folder;
    const QString dead = QString::number(endedProcessId());
    const QString deadPartial = QStringLiteral(".quaverly-partial-") + dead + QStringLiteral("-abcdef.mp3");
    const QString usersFile = QStringLiteral(".quaverly-partial-notes.txt");
    for (const QString& name : { deadPartial, usersFile, QStringLiteral("Song.mp3") }) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    PartialOutput running(folder.path(), QStringLiteral("mp3"));
    QVERIFY(running.isValid());
    PartialOutput::removeAbandoned(folder.path());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({ QDir(folder.path()).relativeFilePath(running.path()), usersFile, QStringLiteral("Song.mp3") }));
}

QTEST_GUILESS_MAIN(TestRunTempFolder)
#include "tst_runtempfolder.moc"
