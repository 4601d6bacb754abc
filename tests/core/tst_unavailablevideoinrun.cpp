// A run of ten videos whose fifth is unavailable, with the real parts (the fake resolver script,
// downloads from the fake video service, the real ffmpeg): the other nine each get a file with
// their own audio (every video's clip has a length of its own), the run ends, and the history of
// what was converted names each file's own video.

#include "core/history/convertedbefore.h"
#include "environment/leftbehind.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "run/batchrunworld.h"
#include "tools/childprocesses.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int videoCount = 10;
constexpr int unavailableVideo = 5;

QString page(int video)
{
    return u"http://www.youtube.com/watch?v=video%1"_s.arg(video, 2, 10, QLatin1Char('0'));
}

QString title(int video)
{
    return u"Song %1"_s.arg(video);
}

// Video n's clip lasts n seconds.
int clipSeconds(int video)
{
    return video;
}

// The length of a media file in seconds, as ffprobe reads it; negative when it cannot.
double lengthOf(const QString& path)
{
    bool succeeded = false;
    const QByteArray output = runMediaTool(u"ffprobe"_s,
        { u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s, u"default=nw=1:nk=1"_s, path },
        &succeeded);
    bool isNumber = false;
    const double seconds = output.trimmed().toDouble(&isNumber);
    return succeeded && isNumber ? seconds : -1.0;
}

} // namespace

class TestUnavailableVideoInRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void theOthersKeepTheirOwnAudio();

private:
    FakeVideoService m_service;
    QTemporaryDir m_media;
    std::unique_ptr<BatchRunWorld> m_world;
};

void TestUnavailableVideoInRun::initTestCase()
{
    QVERIFY(m_service.start());
    for (int video = 1; video <= videoCount; ++video) {
        const QString clip = m_media.filePath(u"clip%1.m4a"_s.arg(video));
        QVERIFY(makeToneClip(clip, clipSeconds(video), { u"-c:a"_s, u"aac"_s }));
        m_service.addRoute(m_service.url(u"/media/clip%1.m4a"_s.arg(video)), FakeRoute::file(clip, "audio/mp4"));
    }
}

void TestUnavailableVideoInRun::cleanup()
{
    if (m_world)
        QCOMPARE(LeftBehind(m_world->tempBase), QString());
    m_world.reset();
    QTRY_COMPARE_WITH_TIMEOUT(liveChildProcesses(), QList<qint64>(), 30000);
}

void TestUnavailableVideoInRun::theOthersKeepTheirOwnAudio()
{
    m_world = std::make_unique<BatchRunWorld>();
    // Two at once: the first resolver run takes three pages, the second the other seven, the
    // unavailable one second among them, so answers come for pages after a failed one.
    m_world->settings.atOnce = 2;
    for (int video = 1; video <= videoCount; ++video) {
        if (video != unavailableVideo)
            m_world->resolver->answer(QUrl(page(video)), m_service.url(u"/media/clip%1.m4a"_s.arg(video)));
        m_world->jobs->appendJob(page(video), title(video));
    }

    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    QVERIFY2(finished.wait(240000), "the run never ended");
    QVERIFY(!m_world->run->isActive());

    QCOMPARE(m_world->run->tally().made, videoCount - 1);
    QCOMPARE(m_world->run->tally().failed, 1);
    // The run's records are all written once it is gone; the history is then read anew.
    m_world->run.reset();
    const ConvertedBefore history;
    QTRY_VERIFY_WITH_TIMEOUT(history.isReady(), 30000);
    for (int video = 1; video <= videoCount; ++video) {
        const JobListModel::Job job = m_world->jobs->job(video - 1);
        const QString file = m_world->settings.folder + title(video) + u".mp3"_s;
        const QString recorded = history.earlierFile(page(video), 0, m_world->settings.folder);
        if (video == unavailableVideo) {
            QCOMPARE(job.stage.kind, RowStage::Kind::Failed);
            QVERIFY(!QFileInfo::exists(file));
            QCOMPARE(recorded, QString());
            continue;
        }
        QCOMPARE(job.statusText, u"Completed!"_s);
        const double seconds = lengthOf(file);
        QVERIFY2(std::abs(seconds - clipSeconds(video)) < 0.5,
            qPrintable(u"%1 lasts %2 s, its video %3 s"_s.arg(title(video)).arg(seconds).arg(clipSeconds(video))));
        QCOMPARE(recorded, file);
    }
}

QTEST_GUILESS_MAIN(TestUnavailableVideoInRun)
#include "tst_unavailablevideoinrun.moc"
