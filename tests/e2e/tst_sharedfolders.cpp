// Two copies of the program that cannot see each other's processes (each in a process-id
// namespace of its own, as in two containers) share the temporary folder and the output folder.
// The second one's start-up and its first conversion sweep leftovers there while the first one is
// in the middle of its conversion: both files still come out complete.

#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "media/servedclips.h"
#include "tools/fakeresolver.h"
#include "tools/livingprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The options of unshare(1) that give a child process-id namespace of its own here: as root
// directly, otherwise inside a user namespace; empty when the system allows neither.
QStringList namespaceOptions()
{
    const QStringList common { QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
        QStringLiteral("--kill-child") };
    for (const QStringList& extra : { QStringList(), QStringList { QStringLiteral("--user"), QStringLiteral("--map-root-user") } }) {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), extra + common + QStringList { QStringLiteral("true") });
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return extra + common;
    }
    return {};
}

// One copy of the program converting one video, in a process-id namespace of its own, with the
// row's statuses as it reports them on standard error.
class ProgramInNamespace {
public:
    ProgramInNamespace(const QStringList& namespaceOptions, const QProcessEnvironment& environment,
        const QStringList& programArguments, int processesBefore)
    {
        m_process.setProcessEnvironment(environment);
        // The program runs as a child of the namespace's first process, after processes that push
        // its id past any the other namespace has: an id read from a file name names no process
        // there.
        const QString script
            = QStringLiteral("i=0; while [ $i -lt %1 ]; do /bin/true; i=$((i+1)); done; \"$0\" \"$@\"")
                  .arg(processesBefore);
        m_process.start(QStringLiteral("unshare"),
            namespaceOptions
                + QStringList { QStringLiteral("sh"), QStringLiteral("-c"), script,
                    QStringLiteral(QUAVERLY_BINARY_DIR "/bin/runningprogram") }
                + programArguments);
    }
    ~ProgramInNamespace()
    {
        // --kill-child ends the whole namespace with unshare.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Waits (serving this test's fake service) until the row shows a final status; gives it.
    QString finalStatus(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning && !isFinal(lastStatus()))
            QTest::qWait(20);
        return lastStatus();
    }
    // Waits until the row is being converted.
    bool waitConverting(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning
            && lastStatus() != u"Converting... Please wait...")
            QTest::qWait(20);
        return lastStatus() == u"Converting... Please wait...";
    }
    QByteArray errors() const { return m_errors; }

private:
    static bool isFinal(const QString& status)
    {
        return status == u"Completed!" || status.startsWith(u"Error") || status == u"Stopped";
    }
    QString lastStatus()
    {
        m_errors += m_process.readAllStandardError();
        static const QByteArray mark = "status: ";
        const qsizetype at = m_errors.lastIndexOf(mark);
        const qsizetype end = m_errors.indexOf('\n', at);
        if (at < 0 || end < 0)
            return {};
        return QString::fromUtf8(m_errors.mid(at + mark.size(), end - at - mark.size()));
    }

    QProcess m_process;
    QByteArray m_errors;
};

} // namespace

class TestSharedFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void copiesInSeparateProcessSpacesKeepEachOthersWork();

private:
    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    QStringList m_namespaceOptions;
};

void TestSharedFolders::initTestCase()
{
    m_namespaceOptions = namespaceOptions();
    if (m_namespaceOptions.isEmpty())
        QSKIP("unshare cannot make a process-id namespace here (needs root or user namespaces)");
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(QStringLiteral("/media/")), 600);
    QVERIFY(!m_clips.longClip.isEmpty());
}

void TestSharedFolders::copiesInSeparateProcessSpacesKeepEachOthersWork()
{
    TestEnvironment env;
    FakeResolver resolver(env.programFolder(), env.rootFolder());
    const QUrl firstPage(QStringLiteral("http://www.youtube.com/watch?v=first"));
    const QUrl secondPage(QStringLiteral("http://www.youtube.com/watch?v=second"));
    resolver.answer(firstPage, m_clips.longClip);
    resolver.answer(secondPage, m_clips.longClip);
    const QString tempFolder = env.rootFolder() + QStringLiteral("tmp/");
    const QString outputFolder = QDir::homePath() + QStringLiteral("/Documents/Quaverly/");
    QVERIFY(QDir().mkpath(tempFolder));
    QVERIFY(QDir().mkpath(outputFolder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tempFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    ProgramInNamespace first(m_namespaceOptions, environment,
        { env.programFolder(), firstPage.toString(), QStringLiteral("First") }, 60);
    QVERIFY2(first.waitConverting(60000), first.errors().constData());
    // The first copy's transcoder is held where it stands: its run folder and its partial output
    // stay in use for as long as the second copy works.
    const QStringList runFolders = QDir(tempFolder).entryList({ QStringLiteral("quaverly-*") }, QDir::Dirs);
    QCOMPARE(runFolders.size(), 1);
    QList<qint64> transcoder;
    const QDeadlineTimer started(20000);
    while ((transcoder = processesMentioning(tempFolder + runFolders.constFirst())).isEmpty() && !started.hasExpired())
        QTest::qWait(20);
    QVERIFY(!transcoder.isEmpty());
    for (const qint64 pid : transcoder)
        ::kill(static_cast<pid_t>(pid), SIGSTOP);

    ProgramInNamespace second(m_namespaceOptions, environment,
        { env.programFolder(), secondPage.toString(), QStringLiteral("Second") }, 0);
    const QString secondStatus = second.finalStatus(60000);
    for (const qint64 pid : transcoder)
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    QCOMPARE(secondStatus, QStringLiteral("Completed!"));
    QCOMPARE(first.finalStatus(60000), QStringLiteral("Completed!"));

    for (const QString& name : { QStringLiteral("First.mp3"), QStringLiteral("Second.mp3") }) {
        const QJsonObject stream = probeAudioStream(outputFolder + name);
        QVERIFY2(stream.value(u"codec_name").toString() == u"mp3", qPrintable(name));
        QVERIFY2(stream.value(u"duration").toString().toDouble() > 599, qPrintable(name));
    }
    // Each copy removed its own partial output and run folder and no one else's.
    QCOMPARE(QDir(outputFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({ QStringLiteral("First.mp3"), QStringLiteral("Second.mp3") }));
}

QTEST_GUILESS_MAIN(TestSharedFolders)
#include "tst_sharedfolders.moc"
