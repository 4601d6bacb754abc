// The program ended from outside in the middle of a conversion with the real ffmpeg: killed
// outright (SIGKILL), it leaves no tool running, and its next start removes its temporary folder;
// asked to end (SIGTERM, SIGINT, SIGHUP), it ends like the close box, leaving nothing at all. In
// neither case is there ever a partial file under the output's final name.

#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "media/servedclips.h"
#include "tools/fakeresolver.h"
#include "tools/livingprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestProgramDeath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void killedProgramLeavesNoToolAndNextStartCleansUp();
    void askedToEndItEndsLikeTheCloseBox_data();
    void askedToEndItEndsLikeTheCloseBox();

private:
    // Starts the program converting the long clip; returns once ffmpeg works on it.
    bool startConverting();
    QStringList runFolders() const;
    QStringList outputFiles() const;

    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeResolver> m_resolver;
    std::unique_ptr<QProcess> m_program;
    QString m_tempFolder;
};

void TestProgramDeath::initTestCase()
{
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(QStringLiteral("/media/")), 600);
    QVERIFY(!m_clips.longClip.isEmpty());
}

void TestProgramDeath::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_resolver = std::make_unique<FakeResolver>(m_env->programFolder(), m_env->rootFolder());
    m_tempFolder = m_env->rootFolder() + QStringLiteral("tmp/");
    QVERIFY(QDir().mkpath(m_tempFolder));
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents")));
    m_program = std::make_unique<QProcess>();
    m_program->setProgram(QStringLiteral(QUAVERLY_BINARY_DIR "/bin/runningprogram"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_tempFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_program->setProcessEnvironment(environment);
}

void TestProgramDeath::cleanup()
{
    if (m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
    for (const qint64 pid : processesMentioning(m_env->rootFolder()))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    m_program.reset();
    m_resolver.reset();
    m_env.reset();
}

bool TestProgramDeath::startConverting()
{
    const QUrl page(QStringLiteral("http://www.youtube.com/watch?v=long"));
    m_resolver->answer(page, m_clips.longClip);
    m_program->setArguments({ m_env->programFolder(), page.toString(), QStringLiteral("Long") });
    m_program->start();
    const QDeadlineTimer deadline(60000);
    while (!m_program->canReadLine() && !deadline.hasExpired() && m_program->state() != QProcess::NotRunning)
        QTest::qWait(20); // the fake service lives in this process: waits must serve it
    if (m_program->readLine().trimmed() != "converting") {
        qWarning("the program did not start converting: %s", m_program->readAllStandardError().constData());
        return false;
    }
    // ffmpeg works from the media in the run's temporary folder.
    while (processesMentioning(m_tempFolder).isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    return !processesMentioning(m_tempFolder).isEmpty();
}

QStringList TestProgramDeath::runFolders() const
{
    return QDir(m_tempFolder).entryList({ QStringLiteral("quaverly-*") }, QDir::Dirs | QDir::NoDotAndDotDot);
}

QStringList TestProgramDeath::outputFiles() const
{
    return QDir(QDir::homePath() + QStringLiteral("/Documents"))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestProgramDeath::killedProgramLeavesNoToolAndNextStartCleansUp()
{
    QVERIFY(startConverting());
    QCOMPARE(runFolders().size(), 1);

    ::kill(static_cast<pid_t>(m_program->processId()), SIGKILL);
    QVERIFY(m_program->waitForFinished(5000));
    QElapsedTimer sinceKill;
    sinceKill.start();
    while (!processesMentioning(m_env->rootFolder()).isEmpty() && sinceKill.elapsed() < 1000)
        QTest::qWait(10);
    QCOMPARE(processesMentioning(m_env->rootFolder()), QList<qint64>());
    qInfo("the tools were gone %lld ms after the kill", static_cast<long long>(sinceKill.elapsed()));
    QVERIFY(!outputFiles().contains(QStringLiteral("Long.mp3")));

    // The next start removes the folder the killed program could not.
    m_program->setArguments({ m_env->programFolder() });
    m_program->start();
    QVERIFY(m_program->waitForFinished(20000));
    QCOMPARE(runFolders(), QStringList());
    QVERIFY(!outputFiles().contains(QStringLiteral("Long.mp3")));
}

void TestProgramDeath::askedToEndItEndsLikeTheCloseBox_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestProgramDeath::askedToEndItEndsLikeTheCloseBox()
{
    QFETCH(int, signal);
    QVERIFY(startConverting());

    ::kill(static_cast<pid_t>(m_program->processId()), signal);
    QVERIFY(m_program->waitForFinished(10000));
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(processesMentioning(m_env->rootFolder()), QList<qint64>());
    QCOMPARE(runFolders(), QStringList());
    QCOMPARE(outputFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestProgramDeath)
#include "tst_programdeath.moc"
