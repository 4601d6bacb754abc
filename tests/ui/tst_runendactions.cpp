// What the program does when a run ends, as the settings stand then: the power-off first, then
// the completion sound, and the run reports its end only once the sound has ended. A run ended
// by Stop still powers off; once the session is ending, no run does.

#include "app/runendactions.h"
#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/testenvironment.h"
#include "run/fixedrunsettings.h"
#include "run/standinrowtools.h"
#include "window/recordingsound.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRunEndActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void actionsFollowTheRun_data();
    void actionsFollowTheRun();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QTemporaryDir> m_output;
    FixedRunSettings m_settings;
    std::unique_ptr<StandInRowTools> m_tools;
    std::unique_ptr<RecordingSound> m_sound;
    std::unique_ptr<JobListModel> m_jobs;
    std::unique_ptr<RunEndActions> m_actions;
    std::unique_ptr<BatchRun> m_run;
};

void TestRunEndActions::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_output = std::make_unique<QTemporaryDir>(m_env->rootFolder() + u"out-XXXXXX"_s);
    m_settings = FixedRunSettings();
    m_settings.folder = m_output->path();
    m_jobs = std::make_unique<JobListModel>(m_env->texts());
    m_tools = std::make_unique<StandInRowTools>();
    m_sound = std::make_unique<RecordingSound>();
    m_sound->playMilliseconds = 300;
    m_actions = std::make_unique<RunEndActions>(m_settings, m_env->power(), m_env->services().paths, *m_sound);
    m_run = std::make_unique<BatchRun>(m_env->services(), *m_jobs, m_settings);
    m_run->setTempBaseFolder(m_env->rootFolder());
    m_run->setRowTools(*m_tools);
    m_run->setRunEnding(m_actions.get());
}

void TestRunEndActions::cleanup()
{
    m_run.reset();
    m_actions.reset();
    m_sound.reset();
    m_tools.reset();
    m_jobs.reset();
    m_output.reset();
    m_env.reset();
}

void TestRunEndActions::actionsFollowTheRun_data()
{
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("soundFile"); // the sound file is beside the program
    QTest::addColumn<bool>("stop"); // the run is stopped while its row downloads
    QTest::addColumn<bool>("sessionEnding");
    QTest::addColumn<int>("powerOffs");
    QTest::addColumn<int>("sounds");
    QTest::newRow("both, the run done") << true << true << true << false << false << 1 << 1;
    QTest::newRow("both, the run stopped") << true << true << true << true << false << 1 << 1;
    // What a logout sends: the run stops, the sound still plays, but the computer stays on.
    QTest::newRow("both, the session ending") << true << true << true << true << true << 0 << 1;
    QTest::newRow("sound without its file") << false << true << false << false << false << 0 << 0;
    QTest::newRow("neither") << false << false << true << false << false << 0 << 0;
}

void TestRunEndActions::actionsFollowTheRun()
{
    QFETCH(bool, powerOff);
    QFETCH(bool, sound);
    QFETCH(bool, soundFile);
    QFETCH(bool, stop);
    QFETCH(bool, sessionEnding);
    QFETCH(int, powerOffs);
    QFETCH(int, sounds);
    const QString soundPath = m_env->programFolder() + u"sound/music-box-big-daddy.wav"_s;
    if (soundFile) {
        QVERIFY(QDir().mkpath(m_env->programFolder() + u"sound"_s));
        QVERIFY(QFile::copy(QStringLiteral(QUAVERLY_SOURCE_DIR "/data/sound/music-box-big-daddy.wav"), soundPath));
    }
    m_settings.powerOff = powerOff;
    m_settings.sound = sound;
    m_jobs->appendJob(u"http://www.youtube.com/watch?v=one"_s, u"One"_s);
    m_jobs->appendJob(u"http://www.youtube.com/watch?v=two"_s, u"Two"_s);
    if (stop)
        m_tools->setOutcome(
            u"http://www.youtube.com/watch?v=one"_s, StandInRowTools::Step::Download, StandInRowTools::Outcome::Hang);
    int powerOffsBeforeSound = -1;
    m_sound->onPlay = [&] { powerOffsBeforeSound = m_env->power().requests; };
    int soundsEndedAtFinish = -1;
    connect(m_run.get(), &BatchRun::finished, this, [&] { soundsEndedAtFinish = m_sound->ended; });
    QSignalSpy finished(m_run.get(), &BatchRun::finished);

    m_run->start();
    if (stop) {
        QTRY_VERIFY_WITH_TIMEOUT(
            m_tools->isHanging(u"http://www.youtube.com/watch?v=one"_s, StandInRowTools::Step::Download), 30000);
        if (sessionEnding)
            m_actions->sessionEnding();
        m_run->requestStop();
    }
    QVERIFY(finished.wait(30000));
    QVERIFY(!m_run->isActive());
    QCOMPARE(m_jobs->job(0).statusText, stop ? u"Stopped"_s : u"Completed!"_s);
    QCOMPARE(m_env->power().requests, powerOffs);
    QCOMPARE(m_sound->played, sounds == 1 ? QStringList { soundPath } : QStringList());
    // The run ended after the sound, and the power-off was asked for before it.
    QCOMPARE(soundsEndedAtFinish, sounds);
    if (sounds == 1)
        QCOMPARE(powerOffsBeforeSound, powerOffs);
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
}

QTEST_MAIN(TestRunEndActions)
#include "tst_runendactions.moc"
