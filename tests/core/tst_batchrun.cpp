// The batch run over the job list with its real parts: the fake resolver script, downloads
// from the fake video service, the real ffmpeg. After every test no tool is left running and
// the run's temporary folder is gone.

#include "core/joblist/joblistmodel.h"
#include "core/conversion/batchrun.h"
#include "core/conversion/batchrunsettings.h"
#include "core/conversion/outputname.h"
#include "core/platform/runtempfolder.h"
#include "tools/childprocesses.h"
#include "environment/leftbehind.h"
#include "tools/fakeresolver.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "window/recordingsound.h"
#include "media/servedclips.h"
#include "environment/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

class FixedRunSettings final : public BatchRunSettings {
public:
    QString outputFolder() const override { return folder; }
    EncoderSettings encoderSettings() const override { return encoder; }
    bool powerOffWhenDone() const override { return powerOff; }
    bool playSoundWhenDone() const override { return sound; }

    QString folder;
    EncoderSettings encoder;
    bool powerOff = false;
    bool sound = false;
};

QUrl page(const QString& id)
{
    return QUrl(QStringLiteral("http://www.youtube.com/watch?v=") + id);
}

} // namespace

class TestBatchRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void convertsEveryRowThenEnds();
    void waitsUntilTheMediaIsAvailable();
    void refusedAddressIsResolvedAgain();
    void addressOfAnotherSiteFailsAtOnce();
    void resolverOutcomes_data();
    void resolverOutcomes();
    void failedDownloadsEndOnlyTheirRow_data();
    void failedDownloadsEndOnlyTheirRow();
    void stopDuringTheResolver();
    void stopDuringTheDownload();
    void stopDuringTranscoding();
    void programEndingMidRunLeavesNothing();
    void settingsAreReadForEachRow();
    void hostileTitlesStayFileNames_data();
    void hostileTitlesStayFileNames();

private:
    void addRow(const QString& id, const QString& title, const QUrl& media = {});
    // Starts the run and waits for its end; false when it did not end in time.
    bool runToEnd(int timeoutMs = 60000);
    QStringList statusesOf(int row) const;
    QStringList outputFiles() const;

    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeResolver> m_resolver;
    std::unique_ptr<JobListModel> m_jobs;
    FixedRunSettings m_settings;
    std::unique_ptr<RecordingSound> m_sound;
    std::unique_ptr<BatchRun> m_run;
    QList<QPair<int, QString>> m_statuses;
    QString m_tempBase;
};

void TestBatchRun::initTestCase()
{
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(QStringLiteral("/media/")), 600);
    QVERIFY(!m_clips.shortClip.isEmpty());
}

void TestBatchRun::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_resolver = std::make_unique<FakeResolver>(m_env->programFolder(), m_env->rootFolder());
    m_jobs = std::make_unique<JobListModel>();
    m_settings = FixedRunSettings();
    m_settings.folder = m_env->rootFolder() + QStringLiteral("out/");
    QVERIFY(QDir().mkpath(m_settings.folder));
    m_tempBase = m_env->rootFolder() + QStringLiteral("tmp");
    QVERIFY(QDir().mkpath(m_tempBase));
    m_sound = std::make_unique<RecordingSound>();
    m_run = std::make_unique<BatchRun>(m_env->services(), *m_jobs, m_settings, *m_sound);
    m_run->setTempBaseFolder(m_tempBase);
    m_run->setStallTimeout(400);
    m_statuses.clear();
    connect(m_jobs.get(), &JobListModel::dataChanged, m_jobs.get(),
            [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                if (from.column() == JobListModel::StatusColumn && roles.contains(Qt::DisplayRole))
                    m_statuses.append({from.row(), m_jobs->job(from.row()).status});
            });
    m_service.clearRequests();
}

void TestBatchRun::cleanup()
{
    QCOMPARE(LeftBehind(m_tempBase), QString());
    m_run.reset();
    m_sound.reset();
    m_jobs.reset();
    m_resolver.reset();
    m_env.reset();
}

void TestBatchRun::addRow(const QString& id, const QString& title, const QUrl& media)
{
    if (!media.isEmpty())
        m_resolver->answer(page(id), media);
    m_jobs->appendJob(page(id).toString(), title, QStringLiteral("Ready..."));
}

bool TestBatchRun::runToEnd(int timeoutMs)
{
    QSignalSpy finished(m_run.get(), &BatchRun::finished);
    m_run->start();
    return finished.wait(timeoutMs) && !m_run->isActive();
}

QStringList TestBatchRun::statusesOf(int row) const
{
    QStringList statuses;
    for (const auto& [changedRow, status] : m_statuses) {
        if (changedRow == row)
            statuses.append(status);
    }
    return statuses;
}

QStringList TestBatchRun::outputFiles() const
{
    return QDir(m_settings.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestBatchRun::convertsEveryRowThenEnds()
{
    addRow(QStringLiteral("one"), QStringLiteral("100% Pure"), m_clips.shortClip);
    addRow(QStringLiteral("two"), QStringLiteral("Second"), m_clips.shortClip);
    m_settings.powerOff = true;
    m_settings.sound = true;
    m_sound->playMilliseconds = 300;
    int powerOffsBeforeSound = -1;
    m_sound->onPlay = [&] { powerOffsBeforeSound = m_env->power().requests; };
    const QString soundFile = m_env->programFolder() + QStringLiteral("sound/music-box-big-daddy.wav");
    QVERIFY(QDir().mkpath(m_env->programFolder() + QStringLiteral("sound")));
    QVERIFY(QFile::copy(QStringLiteral(QUAVERLY_SOURCE_DIR "/data/sound/music-box-big-daddy.wav"), soundFile));
    QSignalSpy progress(m_run.get(), &BatchRun::progressChanged);
    QSignalSpy finished(m_run.get(), &BatchRun::finished);

    m_run->start();
    m_run->start(); // one run at a time
    QVERIFY(finished.wait(60000));
    QCOMPARE(m_sound->ended, 1); // the run ended after the sound
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);

    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Completed!"));
    QCOMPARE(m_jobs->job(1).status, QStringLiteral("Completed!"));
    const QStringList first = statusesOf(0);
    QCOMPARE(first.constFirst(), QStringLiteral("Downloading..."));
    QVERIFY(first.indexOf(QStringLiteral("Converting... Please wait...")) > 0);
    QCOMPARE(first.constLast(), QStringLiteral("Completed!"));
    QCOMPARE(m_resolver->calls(), QStringList({page(QStringLiteral("one")).toString(), page(QStringLiteral("two")).toString()}));
    QCOMPARE(outputFiles(), QStringList({QStringLiteral("100 Pure.mp3"), QStringLiteral("Second.mp3")}));
    QCOMPARE(probeAudioStream(m_settings.folder + QStringLiteral("Second.mp3")).value(u"codec_name").toString(), QStringLiteral("mp3"));
    // The transcoder's duration became the progress maximum.
    bool sawDuration = false;
    for (const QList<QVariant>& report : std::as_const(progress))
        sawDuration = sawDuration || report.at(1).toLongLong() == 3;
    QVERIFY(sawDuration);
    QCOMPARE(m_env->power().requests, 1);
    QCOMPARE(powerOffsBeforeSound, 1);
    QCOMPARE(m_sound->played, QStringList{soundFile});
}

void TestBatchRun::addressOfAnotherSiteFailsAtOnce()
{
    m_jobs->appendJob(QStringLiteral("http://vimeo.com/12345"), QStringLiteral("Elsewhere"), QStringLiteral("Ready..."));
    addRow(QStringLiteral("fine"), QStringLiteral("Fine"), m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(statusesOf(0), QStringList({QStringLiteral("Downloading..."), QStringLiteral("Error: Website not supported")}));
    QCOMPARE(m_resolver->calls(), QStringList{page(QStringLiteral("fine")).toString()});
    QCOMPARE(m_jobs->job(1).status, QStringLiteral("Completed!"));
    QCOMPARE(outputFiles(), QStringList{QStringLiteral("Fine.mp3")});
    QCOMPARE(m_sound->played, QStringList()); // no sound file, no sound
}

void TestBatchRun::resolverOutcomes_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tooltip");

    // A failure the program recognises is explained in plain words, with the resolver's line below.
    QTest::newRow("fails") << QStringLiteral("fail") << QStringLiteral("Error: Cannot download this video")
                           << QStringLiteral("This video is unavailable, private or removed.\n\n"
                                             "ERROR: [youtube] abc: Video unavailable. This video is private");
    QTest::newRow("prints garbage") << QStringLiteral("garbage") << QStringLiteral("Error: Cannot download this video")
                                    << QString();
    QTest::newRow("answers a local file") << QStringLiteral("file") << QStringLiteral("Error: Cannot download this video")
                                          << QString();
    QTest::newRow("warns, then answers") << QStringLiteral("warn") << QStringLiteral("Completed!") << QString();
}

void TestBatchRun::resolverOutcomes()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, status);
    QFETCH(QString, tooltip);

    const QUrl tested = page(QStringLiteral("abc"));
    if (behaviour == u"fail")
        m_resolver->fail(tested, tooltip);
    else if (behaviour == u"garbage")
        m_resolver->print(tested, "Traceback (most recent call last):\n  nonsense\n");
    else if (behaviour == u"file")
        m_resolver->print(tested, QUrl::fromLocalFile(m_env->settingsPath()).toEncoded() + '\n');
    else
        m_resolver->warnThenAnswer(tested, QStringLiteral("WARNING: [youtube] Falling back to generic n function search"), m_clips.shortClip);
    m_jobs->appendJob(tested.toString(), QStringLiteral("Tested"), QStringLiteral("Ready..."));
    addRow(QStringLiteral("next"), QStringLiteral("Next"), m_clips.shortClip);

    QVERIFY(runToEnd());
    QCOMPARE(m_jobs->job(0).status, status);
    QCOMPARE(m_jobs->data(m_jobs->index(0, JobListModel::StatusColumn), Qt::ToolTipRole).toString(), tooltip);
    QVERIFY(!statusesOf(0).contains(QStringLiteral("Converting... Please wait...")) || status == u"Completed!");
    QCOMPARE(m_jobs->job(1).status, QStringLiteral("Completed!"));
}

void TestBatchRun::failedDownloadsEndOnlyTheirRow_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QString>("tooltipMentions");

    QFile clip(m_clips.shortClipPath);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray media = clip.readAll();
    QTest::newRow("403 Forbidden") << FakeRoute::status(403, "<html>Forbidden</html>") << QStringLiteral("HTTP 403");
    // A connection that drops once is resumed; one that drops every time ends the row.
    QTest::newRow("connection keeps dropping") << FakeRoute::bytes(media).droppingAfter(0) << QString();
    QTest::newRow("server stalls") << FakeRoute::bytes(media).stallingAfter(1000) << QStringLiteral("sent nothing");
}

void TestBatchRun::failedDownloadsEndOnlyTheirRow()
{
    QFETCH(FakeRoute, route);
    QFETCH(QString, tooltipMentions);

    const QUrl broken = m_service.url(QStringLiteral("/media/broken.m4a"));
    m_service.addRoute(broken, route);
    addRow(QStringLiteral("broken"), QStringLiteral("Broken"), broken);
    addRow(QStringLiteral("fine"), QStringLiteral("Fine"), m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Error: Cannot download this video"));
    QVERIFY(!statusesOf(0).contains(QStringLiteral("Converting... Please wait...")));
    const QString tooltip = m_jobs->data(m_jobs->index(0, 0), Qt::ToolTipRole).toString();
    QVERIFY2(!tooltip.isEmpty() && tooltip.contains(tooltipMentions), qPrintable(tooltip));
    QCOMPARE(m_jobs->job(1).status, QStringLiteral("Completed!"));
    QCOMPARE(outputFiles(), QStringList{QStringLiteral("Fine.mp3")});
}

void TestBatchRun::stopDuringTheResolver()
{
    m_resolver->hang(page(QStringLiteral("hangs")));
    m_jobs->appendJob(page(QStringLiteral("hangs")).toString(), QStringLiteral("Hangs"), QStringLiteral("Ready..."));
    addRow(QStringLiteral("after"), QStringLiteral("After"), m_clips.shortClip);
    QSignalSpy finished(m_run.get(), &BatchRun::finished);
    m_run->start();
    QTRY_COMPARE(m_resolver->calls().size(), 1);
    QCOMPARE(liveChildProcesses().size(), 1);

    m_run->requestStop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Stopped"));
    QCOMPARE(m_jobs->job(1).status, QStringLiteral("Ready..."));
    QCOMPARE(m_resolver->calls().size(), 1);
}

void TestBatchRun::stopDuringTheDownload()
{
    QFile clip(m_clips.shortClipPath);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QUrl slow = m_service.url(QStringLiteral("/media/slow.m4a"));
    m_service.addRoute(slow, FakeRoute::bytes(clip.readAll()).paced(2000, 50));
    addRow(QStringLiteral("slow"), QStringLiteral("Slow"), slow);
    addRow(QStringLiteral("after"), QStringLiteral("After"), m_clips.shortClip);
    m_jobs->setStatus(1, QStringLiteral("Completed!")); // an earlier run's status stays
    m_settings.powerOff = true;
    QSignalSpy progress(m_run.get(), &BatchRun::progressChanged);
    QSignalSpy finished(m_run.get(), &BatchRun::finished);
    m_run->start();
    QTRY_VERIFY(!progress.isEmpty() && progress.constLast().at(0).toLongLong() > 0);
    const QString partial = QDir(m_tempBase).entryList(QDir::Dirs | QDir::NoDotAndDotDot).constFirst();
    QVERIFY(QFile::exists(m_tempBase + u'/' + partial + QStringLiteral("/Slow.flv")));

    m_run->requestStop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Stopped"));
    QCOMPARE(m_jobs->job(1).status, QStringLiteral("Completed!"));
    QCOMPARE(statusesOf(1), QStringList{QStringLiteral("Completed!")});
    QCOMPARE(m_env->power().requests, 1); // the end-of-run actions still run
    QCOMPARE(outputFiles(), QStringList());
}

void TestBatchRun::stopDuringTranscoding()
{
    addRow(QStringLiteral("long"), QStringLiteral("Long"), m_clips.longClip);
    QSignalSpy progress(m_run.get(), &BatchRun::progressChanged);
    QSignalSpy finished(m_run.get(), &BatchRun::finished);
    m_run->start();
    // The duration is known once ffmpeg has read the input: it is at work now.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(1).toLongLong() == 600, 20000);
    QTRY_COMPARE(outputFiles(), QStringList{QStringLiteral("Long.mp3")});

    QElapsedTimer stopping;
    stopping.start();
    m_run->requestStop();
    QVERIFY(finished.wait(5000));
    qInfo("stop during transcoding took %lld ms", static_cast<long long>(stopping.elapsed()));
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Stopped"));
    QCOMPARE(outputFiles(), QStringList());
}

// The program ends (its windows go) with a run in the middle of transcoding.
void TestBatchRun::programEndingMidRunLeavesNothing()
{
    addRow(QStringLiteral("long"), QStringLiteral("Long"), m_clips.longClip);
    QSignalSpy progress(m_run.get(), &BatchRun::progressChanged);
    m_run->start();
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(1).toLongLong() == 600, 20000);
    QTRY_COMPARE(outputFiles(), QStringList{QStringLiteral("Long.mp3")});

    m_run.reset();
    QCOMPARE(LeftBehind(m_tempBase), QString());
    QCOMPARE(outputFiles(), QStringList());
}

void TestBatchRun::settingsAreReadForEachRow()
{
    addRow(QStringLiteral("one"), QStringLiteral("One"), m_clips.shortClip);
    addRow(QStringLiteral("two"), QStringLiteral("Two"), m_clips.shortClip);
    const QString otherFolder = m_env->rootFolder() + QStringLiteral("other/");
    QVERIFY(QDir().mkpath(otherFolder));
    connect(m_jobs.get(), &JobListModel::dataChanged, m_jobs.get(), [this, otherFolder] {
        if (m_jobs->job(0).status == u"Completed!") {
            m_settings.encoder.formatIndex = 5; // FLAC
            m_settings.folder = otherFolder;
        }
    });
    QVERIFY(runToEnd());
    QVERIFY(QFile::exists(m_env->rootFolder() + QStringLiteral("out/One.mp3")));
    QCOMPARE(QDir(otherFolder).entryList(QDir::Files), QStringList{QStringLiteral("Two.flac")});
}

// Titles come from web pages: whatever they hold, each gives one file in the output folder and
// nothing else runs.
void TestBatchRun::hostileTitlesStayFileNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("command substitution") << QStringLiteral("$(touch X) `touch X`; touch X | touch X && touch X");
    QTest::newRow("quotes") << QStringLiteral("\"quoted\" 'single' \\\"");
    QTest::newRow("dots") << QStringLiteral("..");
    QTest::newRow("climbing path") << QStringLiteral("../../x");
    QTest::newRow("300 characters") << QString(300, u'L');
    QTest::newRow("line break") << QStringLiteral("first\nsecond; touch X");
    QTest::newRow("option-like") << QStringLiteral("-y -i /etc/passwd");
}

void TestBatchRun::hostileTitlesStayFileNames()
{
    QFETCH(QString, title);
    addRow(QStringLiteral("hostile"), title, m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Completed!"));
    QCOMPARE(outputFiles(), QStringList{outputBaseName(title) + QStringLiteral(".mp3")});
    for (const QString& folder : {m_env->rootFolder(), m_env->programFolder(), QDir::currentPath() + u'/'})
        QVERIFY2(!QFile::exists(folder + QStringLiteral("X")), qPrintable(folder));
}

void TestBatchRun::waitsUntilTheMediaIsAvailable()
{
    // The resolver says the address may be fetched only two seconds from now.
    const qint64 availableAt = QDateTime::currentSecsSinceEpoch() + 2;
    m_resolver->print(page(QStringLiteral("later")),
                      "{\"url\": \"" + m_clips.shortClip.toString().toUtf8()
                          + "\", \"http_headers\": {}, \"available_at\": " + QByteArray::number(availableAt) + "}\n");
    m_jobs->appendJob(page(QStringLiteral("later")).toString(), QStringLiteral("Later"), QStringLiteral("Ready..."));
    qint64 firstRequest = 0;
    QObject context;
    connect(&m_service, &FakeVideoService::requestReceived, &context, [&firstRequest] {
        if (firstRequest == 0)
            firstRequest = QDateTime::currentMSecsSinceEpoch();
    });
    QVERIFY(runToEnd(30000));
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Completed!"));
    QVERIFY(firstRequest >= availableAt * 1000);
}

void TestBatchRun::refusedAddressIsResolvedAgain()
{
    const QUrl refused = m_service.url(QStringLiteral("/refused.m4a"));
    m_service.addRoute(refused, FakeRoute::status(403, "<html>Forbidden</html>"));
    m_resolver->answerInTurn(page(QStringLiteral("renew")), refused, m_clips.shortClip);
    m_jobs->appendJob(page(QStringLiteral("renew")).toString(), QStringLiteral("Renewed"), QStringLiteral("Ready..."));
    QVERIFY(runToEnd(30000));
    QCOMPARE(m_jobs->job(0).status, QStringLiteral("Completed!"));
    QCOMPARE(m_resolver->calls().size(), 2);
    QCOMPARE(outputFiles(), QStringList{QStringLiteral("Renewed.mp3")});
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
