// Rows that came from a playlist, converted by the batch run with its real parts (the fake
// resolver script, downloads from the fake video service, the real ffmpeg): the files carry the
// list's title and the video's place as album and track, and with "Skip videos converted before"
// on, a list converted again converts only what is new.

#include "core/conversion/batchrun.h"
#include "core/joblist/joblistmodel.h"
#include "environment/leftbehind.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "media/servedclips.h"
#include "run/fixedrunsettings.h"
#include "tools/fakeresolver.h"
#include "window/recordingsound.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString page(const QString& id)
{
    return u"http://www.youtube.com/watch?v="_s + id;
}

struct ListedRow {
    QString id;
    QString title;
    int position = 0;
};

} // namespace

class TestPlaylistConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filesCarryAlbumAndTrack_data();
    void filesCarryAlbumAndTrack();
    void convertedBeforeIsNotFetchedAgain();
    void withTheSettingOffEveryRowConvertsAgain();

private:
    // The rows of one listing, as the window adds them: one insert, the list's title on each.
    void addListedRows(const QString& listTitle, const QList<ListedRow>& rows);
    bool runToEnd();
    QDateTime modifiedAt(const QString& fileName) const;
    QStringList resolvedSince(int calls) const;

    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeResolver> m_resolver;
    std::unique_ptr<JobListModel> m_jobs;
    FixedRunSettings m_settings;
    std::unique_ptr<RecordingSound> m_sound;
    std::unique_ptr<BatchRun> m_run;
    QString m_tempBase;
};

void TestPlaylistConversion::initTestCase()
{
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(u"/media/"_s), 2);
    QVERIFY(!m_clips.shortClip.isEmpty());
}

void TestPlaylistConversion::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_resolver = std::make_unique<FakeResolver>(m_env->programFolder(), m_env->rootFolder());
    m_jobs = std::make_unique<JobListModel>();
    m_settings = FixedRunSettings();
    m_settings.folder = m_env->rootFolder() + u"out/"_s;
    m_settings.atOnce = 2;
    QVERIFY(QDir().mkpath(m_settings.folder));
    m_tempBase = m_env->rootFolder() + u"tmp"_s;
    QVERIFY(QDir().mkpath(m_tempBase));
    m_sound = std::make_unique<RecordingSound>();
    m_run = std::make_unique<BatchRun>(m_env->services(), *m_jobs, m_settings, *m_sound);
    m_run->setTempBaseFolder(m_tempBase);
}

void TestPlaylistConversion::cleanup()
{
    QCOMPARE(LeftBehind(m_tempBase), QString());
    m_run.reset();
    m_sound.reset();
    m_jobs.reset();
    m_resolver.reset();
    m_env.reset();
}

void TestPlaylistConversion::addListedRows(const QString& listTitle, const QList<ListedRow>& rows)
{
    QVector<JobListModel::Job> jobs;
    for (const ListedRow& row : rows) {
        m_resolver->answer(QUrl(page(row.id)), m_clips.shortClip);
        JobListModel::Job job;
        job.url = page(row.id);
        job.title = row.title;
        job.status = u"Ready..."_s;
        job.listTitle = listTitle;
        job.listPosition = row.position;
        jobs.append(job);
    }
    m_jobs->appendJobs(jobs);
}

bool TestPlaylistConversion::runToEnd()
{
    QSignalSpy finished(m_run.get(), &BatchRun::finished);
    m_run->start();
    return finished.wait(60000) && !m_run->isActive();
}

QDateTime TestPlaylistConversion::modifiedAt(const QString& fileName) const
{
    return QFileInfo(m_settings.folder + fileName).lastModified();
}

QStringList TestPlaylistConversion::resolvedSince(int calls) const
{
    return m_resolver->calls().mid(calls);
}

void TestPlaylistConversion::filesCarryAlbumAndTrack_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("extension");
    QTest::newRow("MP3") << 0 << u"mp3"_s;
    QTest::newRow("WMA") << 3 << u"wma"_s;
    QTest::newRow("OGG") << 4 << u"ogg"_s;
    QTest::newRow("FLAC") << 5 << u"flac"_s;
}

void TestPlaylistConversion::filesCarryAlbumAndTrack()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, extension);
    m_settings.encoder.formatIndex = formatIndex;
    addListedRows(u"Road Trip \u00e9t\u00e9 -y"_s, { { u"first"_s, u"First"_s, 3 }, { u"second"_s, u"Second"_s, 7 } });
    // A channel's video: no album, no track.
    addListedRows(QString(), { { u"alone"_s, u"Alone"_s, 0 } });
    QVERIFY(runToEnd());

    const QJsonObject first = probeTags(m_settings.folder + u"First."_s + extension);
    QCOMPARE(first.value(u"album").toString(), u"Road Trip \u00e9t\u00e9 -y"_s);
    QCOMPARE(first.value(u"track").toString(), u"3"_s);
    const QJsonObject second = probeTags(m_settings.folder + u"Second."_s + extension);
    QCOMPARE(second.value(u"track").toString(), u"7"_s);
    QCOMPARE(second.value(u"title").toString(), u"Second"_s);
    const QJsonObject alone = probeTags(m_settings.folder + u"Alone."_s + extension);
    QCOMPARE(alone.value(u"title").toString(), u"Alone"_s);
    QVERIFY(!alone.contains(u"album"));
    QVERIFY(!alone.contains(u"track"));
}

void TestPlaylistConversion::convertedBeforeIsNotFetchedAgain()
{
    m_settings.skipConverted = true;
    const QList<ListedRow> firstListing { { u"one"_s, u"One"_s, 1 }, { u"two"_s, u"Two"_s, 2 } };
    addListedRows(u"Mix"_s, firstListing);
    QVERIFY(runToEnd());
    QCOMPARE(m_jobs->job(0).status, u"Completed!"_s);
    QCOMPARE(m_jobs->job(1).status, u"Completed!"_s);
    const QDateTime oneMade = modifiedAt(u"One.mp3"_s);
    const QDateTime twoMade = modifiedAt(u"Two.mp3"_s);
    QVERIFY(oneMade.isValid() && twoMade.isValid());

    // The same list a week later, with one new video.
    m_jobs->clear();
    addListedRows(u"Mix"_s, firstListing + QList<ListedRow> { { u"three"_s, u"Three"_s, 3 } });
    int calls = int(m_resolver->calls().size());
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls), QStringList { page(u"three"_s) });
    QCOMPARE(m_jobs->job(0).status, u"Converted before"_s);
    QCOMPARE(m_jobs->job(1).status, u"Converted before"_s);
    QCOMPARE(m_jobs->job(2).status, u"Completed!"_s);
    QCOMPARE(m_jobs->job(0).detail, QDir::toNativeSeparators(m_settings.folder + u"One.mp3"_s));
    QCOMPARE(modifiedAt(u"One.mp3"_s), oneMade);
    QCOMPARE(modifiedAt(u"Two.mp3"_s), twoMade);
    QCOMPARE(m_run->tally().made, 1);
    QCOMPARE(m_run->tally().failed, 0);

    // A file the user deleted is made again; another format is another file.
    QVERIFY(QFile::remove(m_settings.folder + u"One.mp3"_s));
    calls = int(m_resolver->calls().size());
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls), QStringList { page(u"one"_s) });
    QCOMPARE(m_jobs->job(0).status, u"Completed!"_s);
    QCOMPARE(m_jobs->job(1).status, u"Converted before"_s);
    QCOMPARE(modifiedAt(u"Two.mp3"_s), twoMade);
    m_settings.encoder.formatIndex = 5;
    calls = int(m_resolver->calls().size());
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls).size(), 3);
}

void TestPlaylistConversion::withTheSettingOffEveryRowConvertsAgain()
{
    addListedRows(u"Mix"_s, { { u"one"_s, u"One"_s, 1 }, { u"two"_s, u"Two"_s, 2 } });
    QVERIFY(runToEnd());
    const int calls = int(m_resolver->calls().size());
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls), QStringList({ page(u"one"_s), page(u"two"_s) }));
    QCOMPARE(m_jobs->job(0).status, u"Completed!"_s);
    QCOMPARE(QDir(m_settings.folder).entryList(QDir::Files), QStringList({ u"One.mp3"_s, u"Two.mp3"_s }));
}

QTEST_GUILESS_MAIN(TestPlaylistConversion)
#include "tst_playlistconversion.moc"
