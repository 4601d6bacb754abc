// The run's temporary folders and partial outputs: a start removes those a program of ours left
// when it died, and nothing else: never the work of a program still running, even one whose
// process this start cannot see (another container, another machine on a shared folder).

#include "core/history/outputfile.h"
#include "core/platform/ownerlock.h"
#include "core/platform/runtempfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>

namespace {

// The id of a process that has ended: to this start, a program in another process-id space
// looks the same.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished(5000);
    return process.processId() > 0 ? process.processId() : 999999;
}

// Makes path look untouched for a bit more than a day.
bool makeDayOld(const QString& path)
{
    std::error_code error;
    std::filesystem::last_write_time(path.toStdString(),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(25), error);
    return !error;
}

bool makeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

enum class Guarded { RunFolder, PartialOutput };
enum class Owner {
    HoldsLock,         // a program still working, on this machine
    ReleasedLock,      // a program of this machine that died: the system released its lock
    AnotherMachine,    // a lock file written elsewhere: its state cannot be known here
    NoLockFile,        // nothing says who owns it
};

} // namespace

class TestRunTempFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyProvablyAbandonedWorkGoes_data();
    void onlyProvablyAbandonedWorkGoes();
    void foldersOfDeadRunsGo();
    void partialOutputsOfDeadRunsGo();
    void endedPartialLeavesNoLockBehind_data();
    void endedPartialLeavesNoLockBehind();
};

void TestRunTempFolder::onlyProvablyAbandonedWorkGoes_data()
{
    QTest::addColumn<Guarded>("guarded");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<bool>("dayOld");
    QTest::addColumn<bool>("removed");
    struct Row {
        const char* name;
        Owner owner;
        bool dayOld;
        bool removed;
    };
    const Row rows[] = {
        { "lock held, young: kept", Owner::HoldsLock, false, false },
        { "lock held, a day old: kept", Owner::HoldsLock, true, false },
        { "lock released, young: removed", Owner::ReleasedLock, false, true },
        { "another machine's lock, young: kept", Owner::AnotherMachine, false, false },
        { "another machine's lock, a day old: removed", Owner::AnotherMachine, true, true },
        { "no lock file, young: kept", Owner::NoLockFile, false, false },
        { "no lock file, a day old: removed", Owner::NoLockFile, true, true },
    };
    for (const auto& [kind, kindName] :
        { std::pair(Guarded::RunFolder, "run folder"), std::pair(Guarded::PartialOutput, "partial output") }) {
        for (const Row& row : rows)
            QTest::addRow("%s, %s", kindName, row.name) << kind << row.owner << row.dayOld << row.removed;
    }
}

// The owner is named by a process id this start cannot see, as when the two run in separate
// process-id spaces: only the lock tells.
void TestRunTempFolder::onlyProvablyAbandonedWorkGoes()
{
    QFETCH(Guarded, guarded);
    QFETCH(Owner, owner);
    QFETCH(bool, dayOld);
    QFETCH(bool, removed);
    QTemporaryDir base;
    const QString unseenOwner = QString::number(endedProcessId());
    QString item;
    QString lockPath;
    if (guarded == Guarded::RunFolder) {
        item = base.filePath(QStringLiteral("quaverly-") + unseenOwner + QStringLiteral("-a1b2c3"));
        lockPath = item + QStringLiteral("/owner.lock");
        QVERIFY(QDir().mkpath(item));
        QVERIFY(makeFile(item + QStringLiteral("/Song.flv")));
    } else {
        item = base.filePath(QStringLiteral(".quaverly-partial-") + unseenOwner + QStringLiteral("-abcdef.mp3"));
        lockPath = item + QStringLiteral(".lock");
        QVERIFY(makeFile(item));
    }

    QTemporaryDir scratch;
    const OwnerLock ours(owner == Owner::HoldsLock ? lockPath : scratch.filePath(QStringLiteral("l")));
    QVERIFY(ours.isHeld());
    if (owner == Owner::ReleasedLock || owner == Owner::AnotherMachine) {
        // A copy of a lock file of this machine that no process holds: what a dead program leaves.
        QFile lockFile(scratch.filePath(QStringLiteral("l")));
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        QByteArray contents = lockFile.readAll();
        if (owner == Owner::AnotherMachine)
            contents.replace(OwnerLock::machineIdentity(), QByteArrayLiteral("boot 0f1e2d3c-another-machine"));
        QFile copy(lockPath);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(contents), contents.size());
    }
    if (dayOld)
        QVERIFY(makeDayOld(item));

    if (guarded == Guarded::RunFolder)
        RunTempFolder::removeAbandoned(base.path());
    else
        PartialOutput::removeAbandoned(base.path());
    QCOMPARE(QFileInfo::exists(item), !removed);
    if (removed)
        QVERIFY(!QFileInfo::exists(lockPath));
}

void TestRunTempFolder::foldersOfDeadRunsGo()
{
    QTemporaryDir base;
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QString dead = QString::number(endedProcessId());
    // Left a day ago by a program that died, so that only their names decide.
    for (const QString& name : { QStringLiteral("quaverly-") + dead + QStringLiteral("-a1b2c3"),
             QStringLiteral("quaverly-") + own + QStringLiteral("-d4e5f6"), QStringLiteral("quaverly-g7h8i9"),
             QStringLiteral("other-") + dead + QStringLiteral("-x") }) {
        QVERIFY(QDir(base.path()).mkpath(name + QStringLiteral("/inner")));
        QVERIFY(makeFile(base.filePath(name + QStringLiteral("/inner/Song.flv"))));
        if (name.contains(dead))
            QVERIFY(makeDayOld(base.filePath(name)));
    }
    const RunTempFolder running(base.path());
    QVERIFY(running.isValid());
    QVERIFY(QDir(running.path()).dirName().startsWith(QStringLiteral("quaverly-") + own + u'-'));
    QVERIFY(makeDayOld(running.path()));

    RunTempFolder::removeAbandoned(base.path());
    QStringList left = QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY(left.removeOne(QDir(running.path()).dirName()));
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
        QVERIFY(makeFile(folder.filePath(name)));
        QVERIFY(makeDayOld(folder.filePath(name)));
    }
    PartialOutput running(folder.path(), QStringLiteral("mp3"));
    QVERIFY(running.isValid());
    QVERIFY(makeDayOld(running.path()));
    PartialOutput::removeAbandoned(folder.path());
    const QString runningName = QDir(folder.path()).relativeFilePath(running.path());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({ runningName, runningName + QStringLiteral(".lock"), usersFile, QStringLiteral("Song.mp3") }));
}

void TestRunTempFolder::endedPartialLeavesNoLockBehind_data()
{
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("committed") << true << QStringList { QStringLiteral("Song.mp3") };
    QTest::newRow("discarded") << false << QStringList {};
}

// A conversion that ends is deleted later than its row ends, and may still hold the partial
// output then: once committed or discarded, the user's folder holds no lock file of it.
void TestRunTempFolder::endedPartialLeavesNoLockBehind()
{
    QFETCH(bool, committed);
    QFETCH(QStringList, left);
    QTemporaryDir folder;
    PartialOutput partial(folder.path(), QStringLiteral("mp3"));
    QVERIFY(partial.isValid());
    QVERIFY(committed ? partial.commit(folder.filePath(QStringLiteral("Song.mp3"))) : partial.discard());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), left);
}

QTEST_GUILESS_MAIN(TestRunTempFolder)
#include "tst_runtempfolder.moc"
