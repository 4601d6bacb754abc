// Rows that came from a playlist, converted by the batch run with its real parts (the fake
// resolver script, downloads from the fake video service, the real ffmpeg): the files carry the
// list's title and the video's place as album and track (written by the tag writer after the
// transcoder, as TagLib and ffprobe read them back), and with "Skip videos converted before"
// on, a list converted again converts only what is new.

#include "environment/leftbehind.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "media/servedclips.h"
#include "run/batchrunworld.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The same string is used to add rows, to tell the resolver what to answer and to compare resolver
// calls.
QString page(const QString& id)
{
    return u"http://www.youtube.com/watch?v="_s + id;
}

// position becomes the track number; 0 goes with an empty list title for a row outside any list.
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
    std::unique_ptr<BatchRunWorld> m_world;
};

// The fake service and the served clip are set up once and shared by every test; only the batch
// world is made again per test.
void TestPlaylistConversion::initTestCase()
{
    QVERIFY(m_service.start());
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(u"/media/"_s), 2);
    QVERIFY(!m_clips.shortClip.isEmpty());
}

void TestPlaylistConversion::init()
{
    // A fresh world per test and data row, so jobs, settings and resolver calls from one never
    // reach the next.
    m_world = std::make_unique<BatchRunWorld>();
    QVERIFY(QFileInfo(m_world->settings.folder).isDir());
    m_world->settings.atOnce = 2;
}

void TestPlaylistConversion::cleanup()
{
    // Checked before the world is destroyed; an empty result means nothing was found under its
    // temporary base.
    QCOMPARE(LeftBehind(m_world->tempBase), QString());
    m_world.reset();
}

void TestPlaylistConversion::addListedRows(const QString& listTitle, const QList<ListedRow>& rows)
{
    QVector<JobListModel::Job> jobs;
    for (const ListedRow& row : rows) {
        // Each page gets its answer before the rows are appended, so a run started afterwards
        // finds one for every row.
        m_world->resolver->answer(QUrl(page(row.id)), m_clips.shortClip);
        JobListModel::Job job;
        job.url = page(row.id);
        job.title = row.title;
        job.listTitle = listTitle;
        job.listPosition = row.position;
        jobs.append(job);
    }
    m_world->jobs->appendJobs(jobs);
}

bool TestPlaylistConversion::runToEnd()
{
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // False if finished does not arrive within 60 s, or if the run still reports itself active
    // afterwards.
    return finished.wait(60000) && !m_world->run->isActive();
}

QDateTime TestPlaylistConversion::modifiedAt(const QString& fileName) const
{
    // Paths are built by plain concatenation, so the folder setting is expected to end with a
    // separator; a missing file gives an invalid QDateTime.
    return QFileInfo(m_world->settings.folder + fileName).lastModified();
}

QStringList TestPlaylistConversion::resolvedSince(int calls) const
{
    // Pass the number of calls taken before a run to get only the addresses resolved during it.
    return m_world->resolver->calls().mid(calls);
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
    m_world->settings.encoder.formatIndex = formatIndex;
    // Positions 3 and 7, not 1 and 2, show the track comes from the list position and not the row
    // order; the album must come back with its accented letters and the trailing "-y" intact.
    addListedRows(u"Road Trip \u00e9t\u00e9 -y"_s, { { u"first"_s, u"First"_s, 3 }, { u"second"_s, u"Second"_s, 7 } });
    // A channel's video: no album, no track.
    addListedRows(QString(), { { u"alone"_s, u"Alone"_s, 0 } });
    QVERIFY(runToEnd());

    // probeTags gives the track as the string "3", TagLib as the number 3; to8Bit(true) gives
    // UTF-8 so the accents compare.
    const QJsonObject first = probeTags(m_world->settings.folder + u"First."_s + extension);
    QCOMPARE(first.value(u"album").toString(), u"Road Trip \u00e9t\u00e9 -y"_s);
    QCOMPARE(first.value(u"track").toString(), u"3"_s);
    {
        const TagLib::FileRef file(QFile::encodeName(m_world->settings.folder + u"First."_s + extension).constData());
        QVERIFY(!file.isNull() && file.tag());
        QCOMPARE(QString::fromStdString(file.tag()->album().to8Bit(true)), u"Road Trip \u00e9t\u00e9 -y"_s);
        QCOMPARE(file.tag()->track(), 3u);
    }
    const QJsonObject second = probeTags(m_world->settings.folder + u"Second."_s + extension);
    QCOMPARE(second.value(u"track").toString(), u"7"_s);
    QCOMPARE(second.value(u"title").toString(), u"Second"_s);
    const QJsonObject alone = probeTags(m_world->settings.folder + u"Alone."_s + extension);
    QCOMPARE(alone.value(u"title").toString(), u"Alone"_s);
    QVERIFY(!alone.contains(u"album"));
    QVERIFY(!alone.contains(u"track"));
}

void TestPlaylistConversion::convertedBeforeIsNotFetchedAgain()
{
    m_world->settings.skipConverted = true;
    const QList<ListedRow> firstListing { { u"one"_s, u"One"_s, 1 }, { u"two"_s, u"Two"_s, 2 } };
    addListedRows(u"Mix"_s, firstListing);
    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    QCOMPARE(m_world->jobs->job(1).statusText, u"Completed!"_s);
    const QDateTime oneMade = modifiedAt(u"One.mp3"_s);
    const QDateTime twoMade = modifiedAt(u"Two.mp3"_s);
    QVERIFY(oneMade.isValid() && twoMade.isValid());

    // The same list a week later, with one new video.
    m_world->jobs->clear();
    addListedRows(u"Mix"_s, firstListing + QList<ListedRow> { { u"three"_s, u"Three"_s, 3 } });
    // A snapshot of the resolver calls, so only this run's lookups are compared.
    int calls = int(m_world->resolver->calls().size());
    QVERIFY(runToEnd());
    // Rows converted before never reach the resolver: only the new page is looked up, their files
    // keep their times, and the tally counts the one made and none failed.
    QCOMPARE(resolvedSince(calls), QStringList { page(u"three"_s) });
    QCOMPARE(m_world->jobs->job(0).statusText, u"Converted before"_s);
    QCOMPARE(m_world->jobs->job(1).statusText, u"Converted before"_s);
    QCOMPARE(m_world->jobs->job(2).statusText, u"Completed!"_s);
    QCOMPARE(m_world->jobs->job(0).stage.kind, RowStage::Kind::ConvertedBefore);
    // details carries the existing file's path in native separators.
    QCOMPARE(m_world->jobs->job(0).stage.details, QDir::toNativeSeparators(m_world->settings.folder + u"One.mp3"_s));
    QCOMPARE(modifiedAt(u"One.mp3"_s), oneMade);
    QCOMPARE(modifiedAt(u"Two.mp3"_s), twoMade);
    QCOMPARE(m_world->run->tally().made, 1);
    QCOMPARE(m_world->run->tally().failed, 0);

    // A file the user deleted is made again; another format is another file.
    QVERIFY(QFile::remove(m_world->settings.folder + u"One.mp3"_s));
    calls = int(m_world->resolver->calls().size());
    // The same rows run again without being added anew; only the row whose file is gone is
    // resolved and made again.
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls), QStringList { page(u"one"_s) });
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    QCOMPARE(m_world->jobs->job(1).statusText, u"Converted before"_s);
    QCOMPARE(modifiedAt(u"Two.mp3"_s), twoMade);
    // Index 5 is FLAC in the format table above; no .flac files exist yet, so all three rows are
    // resolved.
    m_world->settings.encoder.formatIndex = 5;
    calls = int(m_world->resolver->calls().size());
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls).size(), 3);
}

void TestPlaylistConversion::withTheSettingOffEveryRowConvertsAgain()
{
    addListedRows(u"Mix"_s, { { u"one"_s, u"One"_s, 1 }, { u"two"_s, u"Two"_s, 2 } });
    QVERIFY(runToEnd());
    const int calls = int(m_world->resolver->calls().size());
    // Second run with skipConverted as the fresh world leaves it; both rows are resolved again.
    QVERIFY(runToEnd());
    QCOMPARE(resolvedSince(calls), QStringList({ page(u"one"_s), page(u"two"_s) }));
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    // The folder still holds just the two names, so the rerun wrote over them rather than adding
    // numbered copies.
    QCOMPARE(QDir(m_world->settings.folder).entryList(QDir::Files), QStringList({ u"One.mp3"_s, u"Two.mp3"_s }));
}

QTEST_GUILESS_MAIN(TestPlaylistConversion)
#include "tst_playlistconversion.moc"
