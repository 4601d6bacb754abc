// The batch run over the job list with its real parts: the fake resolver script, downloads
// from the fake video service, the real ffmpeg. After every test no tool is left running and
// the run's temporary folder is gone.

#include "core/history/outputname.h"
#include "core/joblist/joblistmodel.h"
#include "core/platform/runtempfolder.h"
#include "core/run/batchrun.h"
#include "environment/eventwait.h"
#include "environment/leftbehind.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "media/servedclips.h"
#include "run/batchrunworld.h"
#include "tools/childprocesses.h"
#include "tools/fakeresolver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Kind = RowStage::Kind;

QUrl page(const QString& id)
{
    // The resolver's answers and each row's address are both built here, so they match exactly.
    return QUrl(QStringLiteral("http://www.youtube.com/watch?v=") + id);
}


// The integrated loudness ffmpeg's ebur128 filter reports for a file, in LUFS (0 when none).
double integratedLoudness(const QString& path)
{
    bool succeeded = false;
    // ebur128 writes its report to standard error, so that channel is read; the output goes to the
    // null muxer and nothing is written.
    const QString log = QString::fromUtf8(runMediaTool(u"ffmpeg"_s,
        { u"-hide_banner"_s, u"-nostats"_s, u"-i"_s, path, u"-af"_s, u"ebur128"_s, u"-f"_s, u"null"_s, u"-"_s },
        &succeeded, QProcess::StandardError));
    // Matches the summary line, e.g. "I: -33.0 LUFS" gives -33.0; the pattern is static, so it is
    // compiled only once.
    static const QRegularExpression summary(uR"(Integrated loudness:\s*I:\s*(-?[\d.]+) LUFS)"_s);
    const QRegularExpressionMatch match = summary.match(log);
    // A failed run or a missing line gives 0, far from both -33 and -14, so the callers' checks
    // fail visibly.
    return succeeded && match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

// Some of the media is in, not all of it: the row shows "NN% [ x MB / y MB ]".
bool downloadingPartway(const RowStage& stage)
{
    // Both bounds are strict: the first report with nothing in yet and a finished download are
    // both excluded, and a stage without progress never counts.
    return stage.kind == Kind::Downloading && stage.progress && stage.progress->done > 0
        && stage.progress->done < stage.progress->total;
}

// A status the row shows, with the stage it shows.
struct ShownStatus {
    // The row index when the change was seen.
    int row;
    // A copy of the stage at that moment, not a reference to the live row.
    RowStage stage;
    QString text;
};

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
    void oneResolverRunServesSeveralRows();
    void oneAtATimeEndsRowsInListOrder();
    void stopWhileOneConvertsAndTheNextDownloads();
    void severalConvertAtOnce();
    void rowRemovedWhilePreparedIsDropped();
    void failedRowLeavesTheUsersFile_data();
    void failedRowLeavesTheUsersFile();
    void rowsOfOneRunNeverShareAName();
    void convertingAgainReplacesTheOldFile();
    void outputFolderThatTakesNoFile();
    void musicFilesCarryTagsAndCover_data();
    void musicFilesCarryTagsAndCover();
    void normalizeBringsAQuietClipToTheTarget();

private:
    // When media is given, the resolver's answer for the page is set before the row exists;
    // without it, the test sets the resolver's answer itself.
    void addRow(const QString& id, const QString& title, const QUrl& media = {});
    // Starts the run and waits for its end; false when it did not end in time.
    bool runToEnd(int timeoutMs = 60000);
    // Texts in the order recorded, repeats included.
    QStringList statusesOf(int row) const;
    // The kinds of stage the statuses seen in a row show, in order.
    QList<Kind> stagesOf(int row) const;
    // Sorted by name; hidden entries are included so the transcoder's dot-named partial file is
    // counted.
    QStringList outputFiles() const;
    // The most rows the statuses seen show converting at the same time.
    int mostConvertingAtOnce() const;
    // The short clip served slowly (2000 bytes every 50 ms): a download still running for a while.
    QUrl slowClip();

    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    std::unique_ptr<BatchRunWorld> m_world;
    QList<ShownStatus> m_statuses;
};

void TestBatchRun::initTestCase()
{
    QVERIFY(m_service.start());
    // 600 is the long clip's length in seconds, which the transcoding tests wait for as the
    // progress maximum.
    m_clips = serveToneClips(m_service, m_media.path(), m_service.url(QStringLiteral("/media/")), 600);
    QVERIFY(!m_clips.shortClip.isEmpty());
}

void TestBatchRun::init()
{
    // A new world for each test, so settings, rows and resolver answers never carry over.
    m_world = std::make_unique<BatchRunWorld>();
    QVERIFY(QFileInfo(m_world->settings.folder).isDir());
    QVERIFY(QFileInfo(m_world->tempBase).isDir());
    // Kept short so a download from a stalling server is given up within the test's time.
    m_world->run->setStallTimeout(400);
    m_statuses.clear();
    connect(m_world->jobs.get(), &JobListModel::dataChanged, m_world->jobs.get(),
        [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
            // Only changes to the status column's display text are recorded; the row's current job
            // is read at that moment, so each entry is a snapshot.
            if (from.column() == JobListModel::StatusColumn && roles.contains(Qt::DisplayRole))
                m_statuses.append({ from.row(), m_world->jobs->job(from.row()).stage, m_world->jobs->job(from.row()).statusText });
        });
    // Each test sees only its own requests.
    m_service.clearRequests();
}

void TestBatchRun::cleanup()
{
    // Checked before the world is destroyed, so the run itself must have removed its temporary
    // files by the time it finished.
    QCOMPARE(LeftBehind(m_world->tempBase), QString());
    m_world.reset();
}

void TestBatchRun::addRow(const QString& id, const QString& title, const QUrl& media)
{
    // An empty URL means no answer is configured here.
    if (!media.isEmpty())
        m_world->resolver->answer(page(id), media);
    m_world->jobs->appendJob(page(id).toString(), title);
}

bool TestBatchRun::runToEnd(int timeoutMs)
{
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // True only when finished arrived in time and the run no longer reports itself active.
    return finished.wait(timeoutMs) && !m_world->run->isActive();
}

QStringList TestBatchRun::statusesOf(int row) const
{
    QStringList statuses;
    for (const ShownStatus& shown : m_statuses) {
        if (shown.row == row)
            statuses.append(shown.text);
    }
    return statuses;
}

QList<Kind> TestBatchRun::stagesOf(int row) const
{
    QList<Kind> kinds;
    for (const ShownStatus& shown : m_statuses) {
        if (shown.row == row)
            kinds.append(shown.stage.kind);
    }
    return kinds;
}

int TestBatchRun::mostConvertingAtOnce() const
{
    // Counts Converting entries up and Completed entries down. Example: A converting, B
    // converting, A completed, C converting gives 1, 2, 1, 2, so the most is 2.
    int converting = 0;
    int most = 0;
    for (const ShownStatus& shown : m_statuses) {
        if (shown.stage.kind == Kind::Converting)
            most = std::max(most, ++converting);
        if (shown.stage.kind == Kind::Completed)
            --converting;
    }
    return most;
}

QUrl TestBatchRun::slowClip()
{
    QFile clip(m_clips.shortClipPath);
    // An unreadable clip gives an empty URL; callers verify it.
    if (!clip.open(QIODevice::ReadOnly))
        return {};
    const QUrl slow = m_service.url(u"/media/slow.m4a"_s);
    // The route is added under a fixed address, so each call serves the same path.
    m_service.addRoute(slow, FakeRoute::bytes(clip.readAll()).paced(2000, 50));
    return slow;
}

QStringList TestBatchRun::outputFiles() const
{
    return QDir(m_world->settings.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestBatchRun::convertsEveryRowThenEnds()
{
    // "100% Pure" must become "100 Pure.mp3": the percent sign does not reach the file name.
    addRow(QStringLiteral("one"), QStringLiteral("100% Pure"), m_clips.shortClip);
    addRow(QStringLiteral("two"), QStringLiteral("Second"), m_clips.shortClip);
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);

    m_world->run->start();
    // A second start while running must not begin another run.
    m_world->run->start(); // one run at a time
    QVERIFY(finished.wait(60000));
    // Gives a duplicate finished signal time to arrive before it is counted.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);

    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Completed!"));
    QCOMPARE(m_world->jobs->job(1).statusText, QStringLiteral("Completed!"));
    const QStringList first = statusesOf(0);
    QCOMPARE(first.constFirst(), QStringLiteral("Downloading..."));
    QVERIFY(first.indexOf(QStringLiteral("Converting... Please wait...")) > 0);
    QCOMPARE(first.constLast(), QStringLiteral("Completed!"));
    // One resolver call per row, in list order.
    QCOMPARE(m_world->resolver->calls(),
        QStringList({ page(QStringLiteral("one")).toString(), page(QStringLiteral("two")).toString() }));
    QCOMPARE(outputFiles(), QStringList({ QStringLiteral("100 Pure.mp3"), QStringLiteral("Second.mp3") }));
    QCOMPARE(probeAudioStream(m_world->settings.folder + QStringLiteral("Second.mp3")).value(u"codec_name").toString(),
        QStringLiteral("mp3"));
    // The transcoder's duration became the progress maximum.
    bool sawDuration = false;
    // progressChanged carries value and maximum; index 1 is the maximum, and 3 is the short clip's
    // length.
    for (const QList<QVariant>& report : std::as_const(progress))
        sawDuration = sawDuration || report.at(1).toLongLong() == 3;
    QVERIFY(sawDuration);
}

void TestBatchRun::addressOfAnotherSiteFailsAtOnce()
{
    // Not a supported site: the row fails without a resolver call.
    m_world->jobs->appendJob(QStringLiteral("http://vimeo.com/12345"), QStringLiteral("Elsewhere"));
    addRow(QStringLiteral("fine"), QStringLiteral("Fine"), m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(statusesOf(0),
        QStringList({ QStringLiteral("Downloading..."), QStringLiteral("Error: Website not supported") }));
    // Only the supported row reaches the resolver.
    QCOMPARE(m_world->resolver->calls(), QStringList { page(QStringLiteral("fine")).toString() });
    QCOMPARE(m_world->jobs->job(1).statusText, QStringLiteral("Completed!"));
    QCOMPARE(outputFiles(), QStringList { QStringLiteral("Fine.mp3") });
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
    // Unreadable resolver output fails the row with an empty tooltip.
    QTest::newRow("prints garbage") << QStringLiteral("garbage") << QStringLiteral("Error: Cannot download this video")
                                    << QString();
    // An answer pointing to a local file is refused like any other bad answer.
    QTest::newRow("answers a local file")
        << QStringLiteral("file") << QStringLiteral("Error: Cannot download this video") << QString();
    // A warning line before a good answer must not fail the row.
    QTest::newRow("warns, then answers") << QStringLiteral("warn") << QStringLiteral("Completed!") << QString();
}

void TestBatchRun::resolverOutcomes()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, status);
    QFETCH(QString, tooltip);

    const QUrl tested = page(QStringLiteral("abc"));
    // Each behaviour sets up the resolver's reply for the tested page; "file" points it at the
    // settings file on disk.
    if (behaviour == u"fail")
        m_world->resolver->fail(tested, tooltip);
    else if (behaviour == u"garbage")
        m_world->resolver->print(tested, "Traceback (most recent call last):\n  nonsense\n");
    else if (behaviour == u"file")
        m_world->resolver->print(tested, QUrl::fromLocalFile(m_world->env->settingsPath()).toEncoded() + '\n');
    else
        m_world->resolver->warnThenAnswer(
            tested, QStringLiteral("WARNING: [youtube] Falling back to generic n function search"), m_clips.shortClip);
    m_world->jobs->appendJob(tested.toString(), QStringLiteral("Tested"));
    addRow(QStringLiteral("next"), QStringLiteral("Next"), m_clips.shortClip);

    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(0).statusText, status);
    // For unrecognised failures the expected tooltip is empty, so nothing must be shown.
    QCOMPARE(m_world->jobs->data(m_world->jobs->index(0, JobListModel::StatusColumn), Qt::ToolTipRole).toString(), tooltip);
    // A row that failed must never have reached converting.
    QVERIFY(!stagesOf(0).contains(Kind::Converting) || status == u"Completed!");
    // The failure of row 0 must not affect the next row.
    QCOMPARE(m_world->jobs->job(1).statusText, QStringLiteral("Completed!"));
}

void TestBatchRun::failedDownloadsEndOnlyTheirRow_data()
{
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QString>("tooltipMentions");

    QFile clip(m_clips.shortClipPath);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray media = clip.readAll();
    // The tooltip must carry the HTTP status.
    QTest::newRow("403 Forbidden") << FakeRoute::status(403, "<html>Forbidden</html>") << QStringLiteral("HTTP 403");
    // A connection that drops once is resumed; one that drops every time ends the row.
    QTest::newRow("connection keeps dropping") << FakeRoute::bytes(media).droppingAfter(0) << QString();
    // The server sends 1000 bytes, then stops sending; the stall timeout set in init ends the row.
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
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Error: Cannot download this video"));
    QVERIFY(!stagesOf(0).contains(Kind::Converting));
    // Read from column 0; the tooltip is checked on the row, not only on the status column.
    const QString tooltip = m_world->jobs->data(m_world->jobs->index(0, 0), Qt::ToolTipRole).toString();
    QVERIFY2(!tooltip.isEmpty() && tooltip.contains(tooltipMentions), qPrintable(tooltip));
    QVERIFY2(m_world->jobs->job(1).statusText == u"Completed!",
        qPrintable(m_world->jobs->data(m_world->jobs->index(1, 0), Qt::ToolTipRole).toString()));
    // Nothing from the broken row reaches the output folder.
    QCOMPARE(outputFiles(), QStringList { QStringLiteral("Fine.mp3") });
}

// The resolver is asked about the first rows together; those rows have started, the rows
// beyond them have not.
void TestBatchRun::stopDuringTheResolver()
{
    // Row 0's page never gets an answer, so the run is stuck in the resolver.
    m_world->resolver->hang(page(QStringLiteral("hangs")));
    m_world->jobs->appendJob(page(QStringLiteral("hangs")).toString(), QStringLiteral("Hangs"));
    for (const QString& id : { u"a"_s, u"b"_s, u"c"_s, u"d"_s })
        addRow(id, id, m_clips.shortClip);
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // The single call made so far is for the hanging page.
    QTRY_COMPARE_WITH_TIMEOUT(m_world->resolver->calls().size(), 1, eventWaitMs);
    // That child is the resolver, with nothing else started yet.
    QCOMPARE(liveChildProcesses().size(), 1);

    m_world->run->requestStop();
    QVERIFY(finished.wait(5000));
    // No further resolver run may start once stop is requested.
    QCOMPARE(m_world->resolver->runs(), 1);
    int stopped = 0;
    for (int row = 0; row < m_world->jobs->rowCount(); ++row) {
        const Kind kind = m_world->jobs->job(row).stage.kind;
        QVERIFY2(kind == Kind::Stopped || kind == Kind::Ready, qPrintable(m_world->jobs->job(row).statusText));
        // Rows that had not started keep their status, and they all come after the started ones.
        QVERIFY(kind == Kind::Ready || stopped == row);
        stopped += kind == Kind::Stopped ? 1 : 0;
    }
    // At least the hanging row stopped, and at least one row was never reached.
    QVERIFY(stopped >= 1 && stopped < m_world->jobs->rowCount());
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Stopped"));
    // Row 4, the last, was never started and keeps its Ready text.
    QCOMPARE(m_world->jobs->job(4).statusText, QStringLiteral("Ready..."));
    QCOMPARE(outputFiles(), QStringList());
}

void TestBatchRun::stopDuringTheDownload()
{
    const QUrl slow = slowClip();
    QVERIFY(!slow.isEmpty());
    addRow(QStringLiteral("slow"), QStringLiteral("Slow"), slow);
    // Rows the run may prepare ahead (never more than two resolver runs' worth), then one it
    // has not reached when it stops.
    for (int row = 1; row <= 10; ++row)
        addRow(QString::number(row), QString::number(row), m_clips.shortClip);
    addRow(QStringLiteral("after"), QStringLiteral("After"), m_clips.shortClip);
    // Row 11 is set before the run, and the init connection records it; the run must leave this
    // status alone.
    m_world->jobs->setStage(11, RowStage::completed()); // an earlier run's status stays
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // Index 0 is the progress value: bytes of the slow clip have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(0).toLongLong() > 0, eventWaitMs);
    // The partial download lies somewhere under the run's temporary folder.
    QDirIterator partial(m_world->tempBase, { QStringLiteral("Slow.part") }, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(partial.hasNext());

    m_world->run->requestStop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Stopped"));
    // The rows the run had started are stopped; those it had not keep their status.
    bool reached = true;
    // Once a row is found not stopped, every later row must be Ready; before that, Stopped or
    // Ready are both allowed.
    for (int row = 1; row <= 10; ++row) {
        const Kind kind = m_world->jobs->job(row).stage.kind;
        QVERIFY2(kind == (reached ? Kind::Stopped : Kind::Ready) || (reached && kind == Kind::Ready),
            qPrintable(m_world->jobs->job(row).statusText));
        reached = reached && kind == Kind::Stopped;
    }
    QCOMPARE(m_world->jobs->job(11).statusText, QStringLiteral("Completed!"));
    // The only recorded status is the one set before the run: the run never touched this row.
    QCOMPARE(statusesOf(11), QStringList { QStringLiteral("Completed!") });
    // A stopped download leaves nothing in the output folder.
    QCOMPARE(outputFiles(), QStringList());
}

void TestBatchRun::stopDuringTranscoding()
{
    addRow(QStringLiteral("long"), QStringLiteral("Long"), m_clips.longClip);
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // The duration is known once ffmpeg has read the input: it is at work now.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(1).toLongLong() == 600, 20000);
    // The transcoder writes under a name of its own, never the final one, beside the lock that
    // marks it in use.
    QTRY_COMPARE_WITH_TIMEOUT(outputFiles().size(), 2, eventWaitMs);
    // The hidden name sorts first, and the lock's name is that name plus ".lock".
    QVERIFY(outputFiles().constFirst().startsWith(u'.'));
    QCOMPARE(outputFiles().constLast(), outputFiles().constFirst() + QStringLiteral(".lock"));

    QElapsedTimer stopping;
    stopping.start();
    m_world->run->requestStop();
    QVERIFY(finished.wait(5000));
    // Logged for information only; the five-second wait above is the only bound.
    qInfo("stop during transcoding took %lld ms", static_cast<long long>(stopping.elapsed()));
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Stopped"));
    QCOMPARE(outputFiles(), QStringList());
}

// The program ends (its windows go) with a run in the middle of transcoding.
void TestBatchRun::programEndingMidRunLeavesNothing()
{
    addRow(QStringLiteral("long"), QStringLiteral("Long"), m_clips.longClip);
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);
    m_world->run->start();
    // A maximum of 600 means ffmpeg has read the long clip and is transcoding.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(1).toLongLong() == 600, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(outputFiles().size(), 2, eventWaitMs); // the partial output and its lock
    // The final name must not exist while transcoding is under way.
    QVERIFY(!QFile::exists(m_world->settings.folder + QStringLiteral("Long.mp3")));

    // Destroying the run, with no requestStop, must still remove the temporary folder and the
    // partial output.
    m_world->run.reset();
    QCOMPARE(LeftBehind(m_world->tempBase), QString());
    QCOMPARE(outputFiles(), QStringList());
}

void TestBatchRun::settingsAreReadForEachRow()
{
    addRow(QStringLiteral("one"), QStringLiteral("One"), m_clips.shortClip);
    addRow(QStringLiteral("two"), QStringLiteral("Two"), m_clips.shortClip);
    // A second folder for the rows that start after row 0 completes.
    const QString otherFolder = m_world->env->rootFolder() + QStringLiteral("other/");
    QVERIFY(QDir().mkpath(otherFolder));
    connect(m_world->jobs.get(), &JobListModel::dataChanged, m_world->jobs.get(), [this, otherFolder] {
        // Runs on every change once row 0 is completed, setting the same values each time; row 1
        // starts after this, so it sees FLAC and the other folder.
        if (m_world->jobs->job(0).stage.kind == Kind::Completed) {
            m_world->settings.encoder.formatIndex = 5; // FLAC
            m_world->settings.folder = otherFolder;
        }
    });
    QVERIFY(runToEnd());
    // Row 0 stayed with the format and folder in force when it started.
    QVERIFY(QFile::exists(m_world->env->rootFolder() + QStringLiteral("out/One.mp3")));
    QCOMPARE(QDir(otherFolder).entryList(QDir::Files), QStringList { QStringLiteral("Two.flac") });
}

// Titles come from web pages: whatever they hold, each gives one file in the output folder and
// nothing else runs.
void TestBatchRun::hostileTitlesStayFileNames_data()
{
    QTest::addColumn<QString>("title");
    // Shell syntax that would create a file named X if any part ran in a shell.
    QTest::newRow("command substitution") << QStringLiteral("$(touch X) `touch X`; touch X | touch X && touch X");
    QTest::newRow("quotes") << QStringLiteral("\"quoted\" 'single' \\\"");
    QTest::newRow("dots") << QStringLiteral("..");
    // Path components that must not lead out of the output folder.
    QTest::newRow("climbing path") << QStringLiteral("../../x");
    // Longer than many file systems allow in a single name.
    QTest::newRow("300 characters") << QString(300, u'L');
    QTest::newRow("line break") << QStringLiteral("first\nsecond; touch X");
    // Looks like ffmpeg options and must not be read as arguments.
    QTest::newRow("option-like") << QStringLiteral("-y -i /etc/passwd");
}

void TestBatchRun::hostileTitlesStayFileNames()
{
    QFETCH(QString, title);
    addRow(QStringLiteral("hostile"), title, m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Completed!"));
    // The single file must carry the name outputBaseName gives for this title.
    QCOMPARE(outputFiles(), QStringList { outputBaseName(title) + QStringLiteral(".mp3") });
    // No X in the root, program or current folder shows that no part of the title ran as a
    // command.
    for (const QString& folder : { m_world->env->rootFolder(), m_world->env->programFolder(), QDir::currentPath() + u'/' })
        QVERIFY2(!QFile::exists(folder + QStringLiteral("X")), qPrintable(folder));
}

// The resolver starts once for the first rows; a page that fails among them fails only its row.
void TestBatchRun::oneResolverRunServesSeveralRows()
{
    // Two at once: the first resolver run takes three pages, enough to keep both busy.
    m_world->settings.atOnce = 2;
    // The bad page sits between two good ones.
    addRow(u"one"_s, u"One"_s, m_clips.shortClip);
    m_world->resolver->fail(page(u"bad"_s), u"ERROR: [youtube] bad: Private video"_s);
    m_world->jobs->appendJob(page(u"bad"_s).toString(), u"Bad"_s);
    addRow(u"three"_s, u"Three"_s, m_clips.shortClip);
    QVERIFY(runToEnd());
    // One resolver run answered all three pages.
    QCOMPARE(m_world->resolver->runs(), 1);
    QCOMPARE(m_world->resolver->calls().size(), 3);
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    QCOMPARE(m_world->jobs->job(1).statusText, u"Error: Cannot download this video"_s);
    // A recognised failure gives the explanation, a blank line, then the resolver's own line.
    QCOMPARE(m_world->jobs->data(m_world->jobs->index(1, 0), Qt::ToolTipRole).toString(),
        u"This video is unavailable, private or removed.\n\nERROR: [youtube] bad: Private video"_s);
    QCOMPARE(m_world->jobs->job(2).statusText, u"Completed!"_s);
    QCOMPARE(outputFiles(), QStringList({ u"One.mp3"_s, u"Three.mp3"_s }));
}

// One at a time, later rows are prepared while earlier ones convert, but the rows end in list
// order, each with the statuses it always had, and one conversion runs at a time.
void TestBatchRun::oneAtATimeEndsRowsInListOrder()
{
    const QUrl broken = m_service.url(u"/media/missing.m4a"_s);
    // The media address answers 404, so row 1 fails in its download.
    m_service.addRoute(broken, FakeRoute::status(404));
    addRow(u"long"_s, u"Long"_s, m_clips.longClip);
    addRow(u"broken"_s, u"Broken"_s, broken);
    addRow(u"short"_s, u"Short"_s, m_clips.shortClip);
    // Longer wait: the long clip takes a while to transcode.
    QVERIFY(runToEnd(120000));
    // The order in which rows reached Completed or Failed.
    QList<int> ended;
    for (const ShownStatus& shown : std::as_const(m_statuses)) {
        if (shown.stage.kind == Kind::Completed || shown.stage.kind == Kind::Failed)
            ended.append(shown.row);
    }
    // Row 1 could fail while row 0 is still converting; its failure must still appear after row 0
    // ends.
    QCOMPARE(ended, QList<int>({ 0, 1, 2 }));
    QCOMPARE(mostConvertingAtOnce(), 1);
    QCOMPARE(statusesOf(1).constFirst(), u"Downloading..."_s);
    QCOMPARE(statusesOf(1).constLast(), u"Error: Cannot download this video"_s);
    const QStringList last = statusesOf(2);
    QCOMPARE(last.constFirst(), u"Downloading..."_s);
    // The last two statuses of row 2 must be converting then completed.
    QCOMPARE(last.mid(last.size() - 2), QStringList({ u"Converting... Please wait..."_s, u"Completed!"_s }));
    QCOMPARE(outputFiles(), QStringList({ u"Long.mp3"_s, u"Short.mp3"_s }));
}

void TestBatchRun::stopWhileOneConvertsAndTheNextDownloads()
{
    const QUrl slow = slowClip();
    QVERIFY(!slow.isEmpty());
    addRow(u"long"_s, u"Long"_s, m_clips.longClip);
    addRow(u"slow"_s, u"Slow"_s, slow);
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // The long clip converts while the slow clip is partly downloaded, so both stages are live at
    // stop time.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_world->jobs->job(0).stage.kind == Kind::Converting && downloadingPartway(m_world->jobs->job(1).stage), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(outputFiles().size(), 2, eventWaitMs); // the transcoder's own partial file and its lock

    m_world->run->requestStop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_world->jobs->job(0).statusText, u"Stopped"_s);
    QCOMPARE(m_world->jobs->job(1).statusText, u"Stopped"_s);
    QCOMPARE(outputFiles(), QStringList());
    // Checked here as well as in cleanup, so a failure points at this case.
    QCOMPARE(LeftBehind(m_world->tempBase), QString());
    // A QTRY, because child processes may take a moment to disappear after the run finishes.
    QTRY_COMPARE_WITH_TIMEOUT(liveChildProcesses(), QList<qint64>(), eventWaitMs);
}

// Several at once: that many transcoders work together, each row shows its own status, the bar
// counts rows, and every file is whole.
void TestBatchRun::severalConvertAtOnce()
{
    // Three at once, with three rows of the long clip.
    m_world->settings.atOnce = 3;
    const QStringList titles { u"One"_s, u"Two"_s, u"Three"_s };
    for (const QString& title : titles)
        addRow(title.toLower(), title, m_clips.longClip);
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);
    // Three 600-second clips need a longer wait.
    QVERIFY(runToEnd(240000));
    QCOMPARE(mostConvertingAtOnce(), 3);
    for (int row = 0; row < titles.size(); ++row)
        QCOMPARE(m_world->jobs->job(row).statusText, u"Completed!"_s);
    // When several run at once the bar counts rows: 3 of 3, not seconds.
    QCOMPARE(progress.constLast(), QList<QVariant>({ qint64 { 3 }, qint64 { 3 } }));
    for (const QString& title : titles) {
        const QJsonObject stream = probeAudioStream(m_world->settings.folder + title + u".mp3"_s);
        QCOMPARE(stream.value(u"codec_name"_s).toString(), u"mp3"_s);
        // Each output must last over 599 of the clip's 600 seconds, so no file was cut short.
        QVERIFY2(stream.value(u"duration"_s).toString().toDouble() > 599, qPrintable(title));
    }
}

void TestBatchRun::rowRemovedWhilePreparedIsDropped()
{
    const QUrl slow = slowClip();
    QVERIFY(!slow.isEmpty());
    addRow(u"long"_s, u"Long"_s, m_clips.longClip);
    addRow(u"slow"_s, u"Slow"_s, slow);
    addRow(u"after"_s, u"After"_s, m_clips.shortClip);
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // Row 1 is partway through its download when it is removed.
    QTRY_VERIFY_WITH_TIMEOUT(downloadingPartway(m_world->jobs->job(1).stage), 20000);

    // After removal, the rows "long" and "after" become rows 0 and 1.
    m_world->jobs->removeJobs({ 1 });
    QVERIFY(finished.wait(120000));
    QCOMPARE(m_world->jobs->rowCount(), 2);
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    QCOMPARE(m_world->jobs->job(1).statusText, u"Completed!"_s);
    // Nothing from the removed row reaches the folder; names are sorted.
    QCOMPARE(outputFiles(), QStringList({ u"After.mp3"_s, u"Long.mp3"_s }));
}

// A file of the user's under the name a row would take: a failed or stopped row never touches it,
// even a read-only one, even when the transcoder never wrote anything.
void TestBatchRun::failedRowLeavesTheUsersFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("media is an HTML page") << QStringLiteral("html");
    QTest::newRow("stopped while transcoding") << QStringLiteral("stop");
}

void TestBatchRun::failedRowLeavesTheUsersFile()
{
    QFETCH(QString, how);
    // The name a row titled "Song One" would take.
    const QString usersFile = m_world->settings.folder + QStringLiteral("Song One.mp3");
    {
        QFile file(usersFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own song");
    }
    // Owner read only, so even a forced replacement could not write it.
    QVERIFY(QFile::setPermissions(usersFile, QFileDevice::ReadOwner));
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);
    if (how == u"html") {
        const QUrl html = m_service.url(QStringLiteral("/media/page.html"));
        // 24,000 bytes of HTML served as media, which ffmpeg cannot decode.
        m_service.addRoute(html, FakeRoute::bytes(QByteArray("<html><body>").repeated(2000)));
        addRow(QStringLiteral("song"), QStringLiteral("Song One"), html);
        QVERIFY(runToEnd());
        // The row shows ffmpeg's own error text.
        QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Error: Invalid data found when processing input"));
    } else {
        addRow(QStringLiteral("song"), QStringLiteral("Song One"), m_clips.longClip);
        QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
        m_world->run->start();
        // A maximum of 600 means transcoding of the long clip has begun.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.constLast().at(1).toLongLong() == 600, 20000);
        m_world->run->requestStop();
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Stopped"));
    }
    QFile file(usersFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's own song"));
    // Only the user's file is in the folder; nothing was written next to it.
    QCOMPARE(outputFiles(), QStringList { QStringLiteral("Song One.mp3") });
}

// Pages without a usable title all become "Unknown Video Title": each row keeps its own file, and a
// later row's failure does not take an earlier row's file.
void TestBatchRun::rowsOfOneRunNeverShareAName()
{
    const QUrl html = m_service.url(QStringLiteral("/media/page.html"));
    // Row c gets HTML as its media, so it fails when transcoding.
    m_service.addRoute(html, FakeRoute::bytes(QByteArray("<html><body>").repeated(2000)));
    const QString untitled = QStringLiteral("Unknown Video Title");
    addRow(QStringLiteral("a"), untitled, m_clips.shortClip);
    addRow(QStringLiteral("b"), untitled, m_clips.shortClip);
    addRow(QStringLiteral("c"), untitled, html);
    addRow(QStringLiteral("d"), untitled, m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(2).statusText, QStringLiteral("Error: Invalid data found when processing input"));
    // A space sorts before a dot, so the numbered names come first. Rows a, b and d each leave one
    // file; failed row c leaves none.
    QCOMPARE(outputFiles(),
        QStringList({ untitled + QStringLiteral(" (2).mp3"), untitled + QStringLiteral(" (3).mp3"),
            untitled + QStringLiteral(".mp3") }));
    for (const QString& name : outputFiles())
        QCOMPARE(probeAudioStream(m_world->settings.folder + name).value(u"codec_name").toString(), QStringLiteral("mp3"));

    // A new run starts from the plain names again: the video converted again replaces its file.
    m_world->jobs->removeJobs({ 1, 2, 3 });
    QVERIFY(runToEnd());
    QCOMPARE(outputFiles().size(), 3);
}

void TestBatchRun::convertingAgainReplacesTheOldFile()
{
    const QString old = m_world->settings.folder + QStringLiteral("Again.mp3");
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A non-media file where the row's output will go.
        file.write("an older conversion");
    }
    addRow(QStringLiteral("again"), QStringLiteral("Again"), m_clips.shortClip);
    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Completed!"));
    QCOMPARE(outputFiles(), QStringList { QStringLiteral("Again.mp3") });
    // The file at that path is now the new conversion, a real MP3.
    QCOMPARE(probeAudioStream(old).value(u"codec_name").toString(), QStringLiteral("mp3"));
}

// An output folder that cannot take a file: the row says so plainly.
void TestBatchRun::outputFolderThatTakesNoFile()
{
    // A plain file where the output folder's parent should be, so the folder cannot be created.
    QFile blocker(m_world->env->rootFolder() + QStringLiteral("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_world->settings.folder = blocker.fileName() + QStringLiteral("/out/");
    addRow(QStringLiteral("nowhere"), QStringLiteral("Nowhere"), m_clips.shortClip);
    QVERIFY(runToEnd());
    const RowStage& stage = m_world->jobs->job(0).stage;
    QCOMPARE(stage.kind, Kind::Failed);
    // Classed as a transcoding failure, with the message saying why.
    QCOMPARE(stage.failure, RowStage::Failure::TranscodeFailed);
    QVERIFY2(stage.message.startsWith(QStringLiteral("Cannot write to the output folder")), qPrintable(stage.message));
    // The status text is "Error: " followed by the stage's message.
    QCOMPARE(m_world->jobs->job(0).statusText, u"Error: "_s + stage.message);
}

void TestBatchRun::waitsUntilTheMediaIsAvailable()
{
    // The resolver says the address may be fetched only two seconds from now.
    const qint64 availableAt = QDateTime::currentSecsSinceEpoch() + 2;
    // A raw JSON line as the resolver's answer, carrying available_at in seconds since the epoch.
    m_world->resolver->print(page(QStringLiteral("later")),
        "{\"url\": \"" + m_clips.shortClip.toString().toUtf8()
            + "\", \"http_headers\": {}, \"available_at\": " + QByteArray::number(availableAt) + "}\n");
    m_world->jobs->appendJob(page(QStringLiteral("later")).toString(), QStringLiteral("Later"));
    qint64 firstRequest = 0;
    QObject context;
    // Records the time of the service's first request, in milliseconds; the context object drops
    // the connection when the test returns.
    connect(&m_service, &FakeVideoService::requestReceived, &context, [&firstRequest] {
        if (firstRequest == 0)
            firstRequest = QDateTime::currentMSecsSinceEpoch();
    });
    QSignalSpy finished(m_world->run.get(), &BatchRun::finished);
    m_world->run->start();
    // The row waits in a stage of its own, in the words of a download.
    QTRY_COMPARE_WITH_TIMEOUT(m_world->jobs->job(0).stage.kind, Kind::WaitingForMedia, 30000);
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Downloading..."));
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Completed!"));
    // Seconds times 1000 gives milliseconds: an availableAt of 1,000 s requires the first request
    // at or after 1,000,000 ms.
    QVERIFY(firstRequest >= availableAt * 1000);
}

void TestBatchRun::refusedAddressIsResolvedAgain()
{
    const QUrl refused = m_service.url(QStringLiteral("/refused.m4a"));
    m_service.addRoute(refused, FakeRoute::status(403, "<html>Forbidden</html>"));
    // The first answer is the refused address and the second the working clip.
    m_world->resolver->answerInTurn(page(QStringLiteral("renew")), refused, m_clips.shortClip);
    m_world->jobs->appendJob(page(QStringLiteral("renew")).toString(), QStringLiteral("Renewed"));
    QVERIFY(runToEnd(30000));
    QCOMPARE(m_world->jobs->job(0).statusText, QStringLiteral("Completed!"));
    // The 403 made the run ask the resolver a second time.
    QCOMPARE(m_world->resolver->calls().size(), 2);
    QCOMPARE(outputFiles(), QStringList { QStringLiteral("Renewed.mp3") });
}

void TestBatchRun::musicFilesCarryTagsAndCover_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("thumbnailServed");
    // The index is the encoder setting's format; 0 is MP3, 5 FLAC, 4 Ogg, 3 WMA.
    QTest::newRow("mp3") << 0 << u"mp3"_s << true;
    QTest::newRow("flac") << 5 << u"flac"_s << true;
    QTest::newRow("ogg") << 4 << u"ogg"_s << true;
    QTest::newRow("wma") << 3 << u"wma"_s << true;
    // The thumbnail answers 404: the file must still be made, without a cover.
    QTest::newRow("thumbnail answers 404") << 0 << u"mp3"_s << false;
}

// The resolver names the album, the channel and a wide thumbnail; the title is split into artist
// and song. Each file carries them, with the thumbnail's centre square as its cover when the
// thumbnail could be had, and the file is complete without it when not.
void TestBatchRun::musicFilesCarryTagsAndCover()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, extension);
    QFETCH(bool, thumbnailServed);
    const QUrl thumbnail = m_service.url(u"/vi/music/maxresdefault.jpg"_s);
    const QString picture = m_world->env->rootFolder() + u"wide.jpg"_s;
    QVERIFY(makePicture(picture, 1280, 720));
    m_service.addRoute(thumbnail, thumbnailServed ? FakeRoute::file(picture, "image/jpeg") : FakeRoute::status(404));
    // The resolver's answer: media address, page address, channel, album, upload date and one 1280
    // by 720 thumbnail.
    const QJsonObject answer { { u"url"_s, m_clips.shortClip.toString() },
        { u"original_url"_s, page(u"music"_s).toString() }, { u"channel"_s, u"Orla Finch VEVO"_s },
        { u"album"_s, u"Harbour Songs"_s }, { u"upload_date"_s, u"20240517"_s },
        { u"thumbnails"_s,
            QJsonArray {
                QJsonObject { { u"url"_s, thumbnail.toString() }, { u"width"_s, 1280 }, { u"height"_s, 720 } } } } };
    m_world->resolver->print(page(u"music"_s), QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    // No media argument: the answer printed above is the resolver's reply.
    addRow(u"music"_s, u"Orla Finch - Quiet Harbour (Official Video)"_s);
    m_world->settings.encoder.formatIndex = formatIndex;

    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    const QString output = m_world->settings.folder + u"Orla Finch - Quiet Harbour (Official Video)."_s + extension;
    QCOMPARE(outputFiles(), QStringList { QFileInfo(output).fileName() });
    const QJsonObject tags = probeTags(output);
    // The title is the part after " - " without "(Official Video)", and the artist is the part
    // before it, not the channel name.
    QCOMPARE(tags.value(u"title").toString(), u"Quiet Harbour"_s);
    QCOMPARE(tags.value(u"artist").toString(), u"Orla Finch"_s);
    QCOMPARE(tags.value(u"album").toString(), u"Harbour Songs"_s);
    {
        const TagLib::FileRef file(QFile::encodeName(output).constData());
        QVERIFY(!file.isNull() && file.tag());
        QCOMPARE(QString::fromStdString(file.tag()->artist().to8Bit(true)), u"Orla Finch"_s);
        QCOMPARE(QString::fromStdString(file.tag()->title().to8Bit(true)), u"Quiet Harbour"_s);
        QCOMPARE(QString::fromStdString(file.tag()->album().to8Bit(true)), u"Harbour Songs"_s);
        // The comment holds the page's address.
        QCOMPARE(QString::fromStdString(file.tag()->comment().to8Bit(true)), page(u"music"_s).toString());
        // The year comes from the upload date's first four digits.
        QCOMPARE(int(file.tag()->year()), 2024);
    }
    const QJsonObject cover = probePictureStream(output);
    if (thumbnailServed) {
        // The centre square of a 1280 by 720 thumbnail is 720 by 720.
        QCOMPARE(cover.value(u"width").toInt(), 720);
        QCOMPARE(cover.value(u"height").toInt(), 720);
        QCOMPARE(cover.value(u"disposition").toObject().value(u"attached_pic").toInt(), 1);
    } else {
        // With no thumbnail, there is no picture stream at all.
        QVERIFY(cover.isEmpty());
    }
    QCOMPARE(probeAudioStream(output).value(u"codec_type").toString(), u"audio"_s);
}

// "Normalize loudness" measures the clip, then encodes it at -14 LUFS; the progress runs over
// both passes (a 10-second clip: a maximum of 20) under "Converting... Please wait...".
void TestBatchRun::normalizeBringsAQuietClipToTheTarget()
{
    const QString quiet = m_media.filePath(u"quiet.m4a"_s);
    // Ten seconds at -12 dB, quiet enough to need raising toward the target.
    QVERIFY(makeToneClip(quiet, 10, { u"-af"_s, u"volume=-12dB"_s, u"-c:a"_s, u"aac"_s }));
    const QUrl served = m_service.url(u"/media/quiet.m4a"_s);
    m_service.addRoute(served, FakeRoute::file(quiet));
    addRow(u"quiet"_s, u"Quiet"_s, served);
    m_world->settings.encoder.normalizeLoudness = true;
    m_world->settings.encoder.volumeDecibels = 20; // not applied: the loudness replaces it
    QSignalSpy progress(m_world->run.get(), &BatchRun::progressChanged);

    QVERIFY(runToEnd());
    QCOMPARE(m_world->jobs->job(0).statusText, u"Completed!"_s);
    QVERIFY(statusesOf(0).contains(u"Converting... Please wait..."_s));
    const double before = integratedLoudness(quiet);
    // The source measures about -33 LUFS, within 2.
    QVERIFY2(qAbs(before - -33) < 2, qPrintable(QString::number(before)));
    const double after = integratedLoudness(m_world->settings.folder + u"Quiet.mp3"_s);
    // The output must land within 1 LU of -14.
    QVERIFY2(qAbs(after - -14) <= 1, qPrintable(QString::number(after)));
    // The bar's last maximum is the conversion's (the download's bytes come before it).
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.constLast().at(1).toLongLong(), 20);
}

QTEST_GUILESS_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
