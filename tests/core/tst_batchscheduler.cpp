// The batch run's scheduling with stand-in tools that finish, fail or hang when told: which
// row starts which step when, what a stop or a removed row does at each step, and the order the
// ends are shown in. Real ones run in tst_batchrun.

#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/permissionsobeyed.h"
#include "environment/testenvironment.h"
#include "run/fixedrunsettings.h"
#include "run/standinrowtools.h"
#include "run/standintoolsupkeep.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Step = StandInRowTools::Step;
using Outcome = StandInRowTools::Outcome;

const QString completed = u"Completed!"_s;
const QString stopped = u"Stopped"_s;
const QString ready = u"Ready..."_s;
const QString cannotDownload = u"Error: Cannot download this video"_s;
const QString waitingForYoutube = u"Waiting: YouTube limits requests (until "_s;
const QString rateLimitMessage = u"YouTube limits requests from this network for now. Try again later."_s;

// What a row waiting out the rate limit shows, in English.
QString rateLimitWaitText(const RowStage& stage)
{
    return waitingForYoutube + QLocale().toString(stage.waitsUntil.time(), QLocale::ShortFormat) + u')';
}

// The row waits out the rate limit and says so in the exact words.
bool showsRateLimitWait(const JobListModel::Job& job)
{
    return job.stage.kind == RowStage::Kind::WaitingForRateLimit && job.statusText == rateLimitWaitText(job.stage);
}

QString pageOf(int row)
{
    return u"http://www.youtube.com/watch?v=row"_s + QString::number(row);
}

} // namespace

class TestBatchScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void stopAtEachStep_data();
    void stopAtEachStep();
    void rowRemovedAtEachStep_data();
    void rowRemovedAtEachStep();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void conversionsAtOnce_data();
    void conversionsAtOnce();
    void oneAtATimeShowsEndsInListOrder();
    void rateLimitIsWaitedOut_data();
    void rateLimitIsWaitedOut();
    void stopEndsTheRateLimitWait();
    void botCheckNamesTheCookiesSetting();
    void toolsUpdateEndingAfterTheRunTouchesNothing();
    void everyRowWaitingForTheUpdateIsRetried_data();
    void everyRowWaitingForTheUpdateIsRetried();
    void pagesOfABrokenResolverRunAreResolvedAlone();
    void downloadEndingWhileItsAddressIsRenewed();
    void partialTheFolderKeepsIsNamed_data();
    void partialTheFolderKeepsIsNamed();

private:
    void addRows(int count);
    // Starts the run with the first row told to hang at the step, and waits until it does and
    // every other tool has done what it could.
    void startWithFirstRowHangingAt(Step step);
    bool settled() const;
    // Only hanging tools are left running.
    bool onlyHangingToolsRun() const;
    bool runToEnd();
    QStringList statuses() const;

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QTemporaryDir> m_folders;
    std::unique_ptr<JobListModel> m_jobs;
    FixedRunSettings m_settings;
    std::unique_ptr<StandInRowTools> m_tools;
    std::unique_ptr<StandInToolsUpkeep> m_upkeep;
    std::unique_ptr<BatchRun> m_run;
    // Rows in the order their ending statuses were shown.
    QList<int> m_endOrder;
};

// One private world for all the cases (each gets its own folders): it takes longer to make than
// a case takes to run.
void TestBatchScheduler::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestBatchScheduler::init()
{
    m_folders = std::make_unique<QTemporaryDir>(m_env->rootFolder() + u"case-XXXXXX"_s);
    m_jobs = std::make_unique<JobListModel>(m_env->texts());
    m_settings = FixedRunSettings();
    m_settings.folder = m_folders->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_settings.folder));
    m_tools = std::make_unique<StandInRowTools>();
    m_run = std::make_unique<BatchRun>(m_env->services(), *m_jobs, m_settings);
    m_run->setTempBaseFolder(m_folders->path());
    m_run->setRowTools(*m_tools);
    m_upkeep = std::make_unique<StandInToolsUpkeep>();
    m_run->setToolsMaintenance(m_upkeep.get());
    m_endOrder.clear();
    connect(m_jobs.get(), &JobListModel::dataChanged, this,
        [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
            using Kind = RowStage::Kind;
            const Kind kind = m_jobs->job(from.row()).stage.kind;
            if (roles.contains(Qt::DisplayRole)
                && (kind == Kind::Completed || kind == Kind::Stopped || kind == Kind::Failed))
                m_endOrder.append(from.row());
        });
}

void TestBatchScheduler::cleanup()
{
    m_run.reset();
    for (int step = 0; step < StandInRowTools::StepCount; ++step)
        QCOMPARE(m_tools->running(Step(step)), 0);
}

void TestBatchScheduler::addRows(int count)
{
    for (int row = 0; row < count; ++row)
        m_jobs->appendJob(pageOf(row), u"Song "_s + QString::number(row));
}

void TestBatchScheduler::startWithFirstRowHangingAt(Step step)
{
    m_tools->setOutcome(pageOf(0), step, Outcome::Hang);
    m_run->start();
    QVERIFY(settled());
    QVERIFY(m_tools->isHanging(pageOf(0), step));
}

// The stand-ins and the run report through the event loop: once a few rounds of it start or
// end no tool and only hanging ones are left, nothing more happens by itself.
bool TestBatchScheduler::settled() const
{
    QElapsedTimer waited;
    waited.start();
    int quietRounds = 0;
    while (quietRounds < 3 && waited.elapsed() < 1000) {
        const int before = m_tools->startsAndEnds();
        QCoreApplication::processEvents();
        quietRounds = m_tools->startsAndEnds() == before && onlyHangingToolsRun() ? quietRounds + 1 : 0;
    }
    return quietRounds == 3;
}

bool TestBatchScheduler::onlyHangingToolsRun() const
{
    int running = 0;
    for (int step = 0; step < StandInRowTools::StepCount; ++step)
        running += m_tools->running(Step(step));
    return running == m_tools->hangingCount();
}

bool TestBatchScheduler::runToEnd()
{
    if (!m_run->isActive())
        m_run->start();
    QSignalSpy finished(m_run.get(), &BatchRun::finished);
    return finished.wait(1000) && !m_run->isActive();
}

QStringList TestBatchScheduler::statuses() const
{
    QStringList texts;
    for (int row = 0; row < m_jobs->rowCount(); ++row)
        texts.append(m_jobs->job(row).statusText);
    return texts;
}

void TestBatchScheduler::stopAtEachStep_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<QStringList>("expected");
    // One at a time the first row holds the others back: what they had started is stopped, a
    // row the resolver had not reached keeps its status.
    QTest::newRow("resolver, one at a time") << Step::Resolver << 1 << QStringList { stopped, stopped, ready };
    QTest::newRow("download, one at a time") << Step::Download << 1 << QStringList { stopped, stopped, stopped };
    QTest::newRow("transcoder, one at a time") << Step::Transcoder << 1 << QStringList { stopped, stopped, stopped };
    // Two at once, the other rows get past the first one.
    QTest::newRow("resolver, two at once") << Step::Resolver << 2 << QStringList { stopped, completed, completed };
    QTest::newRow("download, two at once") << Step::Download << 2 << QStringList { stopped, stopped, stopped };
    QTest::newRow("transcoder, two at once") << Step::Transcoder << 2 << QStringList { stopped, completed, completed };
}

void TestBatchScheduler::stopAtEachStep()
{
    QFETCH(Step, step);
    QFETCH(int, atOnce);
    QFETCH(QStringList, expected);
    m_settings.atOnce = atOnce;
    addRows(3);
    startWithFirstRowHangingAt(step);
    m_run->requestStop();
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), expected);
    QCOMPARE(m_run->tally().made, static_cast<int>(expected.count(completed)));
    QCOMPARE(m_run->tally().failed, 0);
}

void TestBatchScheduler::rowRemovedAtEachStep_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("atOnce");
    for (const int atOnce : { 1, 2 }) {
        const QByteArray suffix = atOnce == 1 ? ", one at a time" : ", two at once";
        QTest::newRow("resolver" + suffix) << Step::Resolver << atOnce;
        QTest::newRow("download" + suffix) << Step::Download << atOnce;
        QTest::newRow("transcoder" + suffix) << Step::Transcoder << atOnce;
    }
}

// The removed row's tools end at once and nothing of it is shown; the rows after it go on.
void TestBatchScheduler::rowRemovedAtEachStep()
{
    QFETCH(Step, step);
    QFETCH(int, atOnce);
    m_settings.atOnce = atOnce;
    addRows(3);
    startWithFirstRowHangingAt(step);
    m_jobs->removeJobs({ 0 });
    // A resolver answers for several rows: it is not ended for one of them.
    QVERIFY(QTest::qWaitFor([&] { return m_tools->running(step) == (step == Step::Resolver ? 1 : 0); }, 1000));
    m_tools->releaseHanging();
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), (QStringList { completed, completed }));
    QCOMPARE(m_run->tally().made, 2);
    QVERIFY(QDir(m_settings.folder).entryList(QDir::Files).size() == 2);
}

void TestBatchScheduler::failureAtEachStep_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<QString>("status");
    const QString transcodeFailed = u"Error: Invalid data found when processing input"_s;
    const QString tagsFailed = u"Error: Cannot write the title, artist and cover into the file"_s;
    for (const int atOnce : { 1, 2 }) {
        const QByteArray suffix = atOnce == 1 ? ", one at a time" : ", two at once";
        QTest::newRow("resolver" + suffix) << Step::Resolver << atOnce << cannotDownload;
        QTest::newRow("download" + suffix) << Step::Download << atOnce << cannotDownload;
        QTest::newRow("transcoder" + suffix) << Step::Transcoder << atOnce << transcodeFailed;
        QTest::newRow("tagger" + suffix) << Step::Tagger << atOnce << tagsFailed;
    }
}

// A failure ends only its row, with its reason; the next rows are made.
void TestBatchScheduler::failureAtEachStep()
{
    QFETCH(Step, step);
    QFETCH(int, atOnce);
    QFETCH(QString, status);
    m_settings.atOnce = atOnce;
    addRows(3);
    m_tools->setOutcome(pageOf(1), step, Outcome::Fail);
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), (QStringList { completed, status, completed }));
    QCOMPARE(m_run->tally().made, 2);
    QCOMPARE(m_run->tally().failed, 1);
    QCOMPARE(m_tools->mostRunning(Step::Download), 1);
}

void TestBatchScheduler::conversionsAtOnce_data()
{
    QTest::addColumn<int>("atOnce");
    for (const int atOnce : { 1, 2, 3, 4 })
        QTest::newRow(qPrintable(QString::number(atOnce))) << atOnce;
}

// As many transcoders as the settings say work together, never more; downloads stay one at a
// time.
void TestBatchScheduler::conversionsAtOnce()
{
    QFETCH(int, atOnce);
    m_settings.atOnce = atOnce;
    addRows(6);
    for (int row = 0; row < 6; ++row)
        m_tools->setOutcome(pageOf(row), Step::Transcoder, Outcome::Hang);
    m_run->start();
    QVERIFY(settled());
    QCOMPARE(m_tools->running(Step::Transcoder), atOnce);
    m_tools->releaseHanging();
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), QStringList(6, completed));
    QCOMPARE(m_tools->mostRunning(Step::Transcoder), atOnce);
    QCOMPARE(m_tools->mostRunning(Step::Download), 1);
}

// One at a time, a row that failed early shows its end only after the rows before it.
void TestBatchScheduler::oneAtATimeShowsEndsInListOrder()
{
    addRows(3);
    m_tools->setOutcome(pageOf(1), Step::Resolver, Outcome::Fail);
    startWithFirstRowHangingAt(Step::Transcoder);
    QCOMPARE(m_jobs->job(1).statusText, u"Downloading..."_s);
    QCOMPARE(m_jobs->job(1).stage, RowStage::resolving());
    QVERIFY(m_endOrder.isEmpty());
    m_tools->releaseHanging();
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), (QStringList { completed, cannotDownload, completed }));
    QCOMPARE(m_endOrder, (QList<int> { 0, 1, 2 }));
}

void TestBatchScheduler::rateLimitIsWaitedOut_data()
{
    QTest::addColumn<QList<Outcome>>("outcomes"); // the resolver's answer for each row
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("waits");
    QTest::newRow("limited once, then answered") << QList<Outcome> { Outcome::RateLimitedOnce, Outcome::Finish,
        Outcome::Finish } << QStringList { completed, completed, completed } << 1;
    QTest::newRow("two rows limited once: one wait")
        << QList<Outcome> { Outcome::RateLimitedOnce, Outcome::RateLimitedOnce, Outcome::Finish }
        << QStringList { completed, completed, completed } << 1;
    // After the third wait the rows left fail with the plain message.
    QTest::newRow("limited every time") << QList<Outcome> { Outcome::RateLimited, Outcome::RateLimited,
        Outcome::RateLimited } << QStringList { cannotDownload, cannotDownload, cannotDownload } << 3;
}

void TestBatchScheduler::rateLimitIsWaitedOut()
{
    QFETCH(QList<Outcome>, outcomes);
    QFETCH(QStringList, expected);
    QFETCH(int, waits);
    using namespace std::chrono_literals;
    m_run->setRateLimitWaits({ 20ms, 20ms, 20ms });
    addRows(static_cast<int>(outcomes.size()));
    for (int row = 0; row < outcomes.size(); ++row)
        m_tools->setOutcome(pageOf(row), Step::Resolver, outcomes.at(row));
    QStringList waitingShown;
    connect(m_jobs.get(), &JobListModel::dataChanged, this, [this, &waitingShown](const QModelIndex& from) {
        if (showsRateLimitWait(m_jobs->job(from.row())))
            waitingShown.append(pageOf(from.row()));
    });
    QSignalSpy notices(m_run.get(), &BatchRun::noticeChanged);
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), expected);
    QVERIFY(waitingShown.contains(pageOf(0)));
    QCOMPARE(m_tools->mostRunning(Step::Resolver), 1);
    // Each wait is announced beside the progress bar and taken back when it ends.
    QStringList noticeTexts;
    for (const QList<QVariant>& notice : notices)
        noticeTexts.append(notice.constFirst().toString());
    QCOMPARE(noticeTexts.count(QString()), waits + 1);
    QCOMPARE(static_cast<int>(noticeTexts.size()), 2 * waits + 1);
    QVERIFY(noticeTexts.constFirst().startsWith(waitingForYoutube));
    for (int row = 0; row < m_jobs->rowCount(); ++row) {
        if (statuses().at(row) == cannotDownload)
            QVERIFY(m_jobs->job(row).stage.details.startsWith(rateLimitMessage));
    }
    QCOMPARE(m_run->tally().failed, static_cast<int>(expected.count(cannotDownload)));
}

void TestBatchScheduler::stopEndsTheRateLimitWait()
{
    using namespace std::chrono_literals;
    m_run->setRateLimitWaits({ 10min });
    m_settings.atOnce = 2;
    addRows(4);
    m_tools->setOutcome(pageOf(0), Step::Resolver, Outcome::RateLimitedOnce);
    m_run->start();
    QVERIFY(settled());
    // The first run asked for three rows: the limited one waits with the row not asked yet, the
    // other two go on and finish.
    QVERIFY2(showsRateLimitWait(m_jobs->job(0)), qPrintable(statuses().at(0)));
    QVERIFY2(showsRateLimitWait(m_jobs->job(3)), qPrintable(statuses().at(3)));
    QCOMPARE(statuses().mid(1, 2), (QStringList { completed, completed }));
    QCOMPARE(m_tools->running(Step::Resolver), 0);
    QVERIFY(m_run->isActive());
    m_run->requestStop();
    QVERIFY(runToEnd());
    // The waiting rows keep their own status.
    QCOMPARE(statuses(), (QStringList { ready, completed, completed, ready }));
    QCOMPARE(m_tools->mostRunning(Step::Resolver), 1);
}

void TestBatchScheduler::botCheckNamesTheCookiesSetting()
{
    addRows(2);
    m_tools->setOutcome(pageOf(0), Step::Resolver, Outcome::BotCheck);
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), (QStringList { cannotDownload, completed }));
    const QString detail = m_jobs->job(0).stage.details;
    QVERIFY2(detail.contains(u"choose your browser under Menu > Settings > Use cookies from"_s), qPrintable(detail));
    QVERIFY2(detail.endsWith(u"Sign in to confirm you're not a bot."_s), qPrintable(detail));
}

// A row waiting for the tools update is stopped with the run; the update ending long after the
// run has freed its rows changes nothing (under AddressSanitizer: reads nothing freed).
void TestBatchScheduler::toolsUpdateEndingAfterTheRunTouchesNothing()
{
    addRows(2);
    m_tools->setOutcome(pageOf(0), Step::Resolver, Outcome::OutOfDate);
    m_run->start();
    QVERIFY(settled());
    QCOMPARE(m_upkeep->updatesStarted, 1);
    m_run->requestStop();
    QVERIFY(runToEnd());
    const QStringList ended = statuses();
    QCOMPARE(ended.constFirst(), stopped);

    m_upkeep->endUpdate(ToolUpdateResult::Outcome::Installed);
    QVERIFY(settled());
    QVERIFY(!m_run->isActive());
    QCOMPARE(statuses(), ended);
    QCOMPARE(m_tools->mostRunning(Step::Download), 1);
}

void TestBatchScheduler::everyRowWaitingForTheUpdateIsRetried_data()
{
    QTest::addColumn<bool>("alreadyUpdating");
    QTest::addColumn<ToolUpdateResult::Outcome>("updateOutcome");
    QTest::addColumn<QString>("status");
    using Update = ToolUpdateResult::Outcome;
    QTest::newRow("update started by the first failure, installed") << false << Update::Installed << completed;
    QTest::newRow("update already running, installed") << true << Update::Installed << completed;
    QTest::newRow("update started by the first failure, failed") << false << Update::Failed << cannotDownload;
}

// Rows failing as out-of-date ones do, in one resolver run and the next, while the update runs:
// each waits for it and is tried once more with the new copy; one update serves them all.
void TestBatchScheduler::everyRowWaitingForTheUpdateIsRetried()
{
    QFETCH(bool, alreadyUpdating);
    QFETCH(ToolUpdateResult::Outcome, updateOutcome);
    QFETCH(QString, status);
    addRows(3);
    for (int row = 0; row < 3; ++row)
        m_tools->setOutcome(pageOf(row), Step::Resolver, Outcome::OutOfDate);
    if (alreadyUpdating)
        QVERIFY(m_upkeep->updateAfterFailure());
    m_run->start();
    QVERIFY(settled());
    QCOMPARE(statuses(), QStringList(3, u"Downloading..."_s));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(m_jobs->job(row).stage.kind, RowStage::Kind::WaitingForToolsUpdate);
    QCOMPARE(m_upkeep->updatesStarted, 1);

    for (int row = 0; row < 3; ++row)
        m_tools->setOutcome(pageOf(row), Step::Resolver, Outcome::Finish); // the new copy
    m_upkeep->endUpdate(updateOutcome);
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), QStringList(3, status));
    QCOMPARE(m_upkeep->updatesStarted, 1);
}

// A resolver run that breaks down at its second page: the first keeps its answer, the two it left
// unanswered are each resolved once more in a run of their own, where only the broken one fails.
void TestBatchScheduler::pagesOfABrokenResolverRunAreResolvedAlone()
{
    m_tools->pagesPerRun = 3;
    m_settings.atOnce = 2;
    addRows(3);
    m_tools->setOutcome(pageOf(1), Step::Resolver, Outcome::BreakDown);
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), (QStringList { completed, cannotDownload, completed }));
    QCOMPARE(m_tools->resolverRuns,
        (QList<QStringList> { { pageOf(0), pageOf(1), pageOf(2) }, { pageOf(1) }, { pageOf(2) } }));
}

// The download's address was refused and, while the resolver is asked for a new one, the download
// ends as too slow: the row fails with the download's reason, and the resolver asked for it ends
// with it (its answer, coming after, must reach nothing of the row).
void TestBatchScheduler::downloadEndingWhileItsAddressIsRenewed()
{
    addRows(2);
    m_tools->setOutcome(pageOf(0), Step::Download, Outcome::Refused);
    QVERIFY(runToEnd());
    QCOMPARE(statuses(), (QStringList { cannotDownload, completed }));
    QCOMPARE(m_jobs->job(0).stage.details, u"The download was slower than 100 bytes per second"_s);
    QCOMPARE(m_tools->resolverRuns, (QList<QStringList> { { pageOf(0), pageOf(1) }, { pageOf(0) } }));
    QCOMPARE(m_run->tally().failed, 1);
}

void TestBatchScheduler::partialTheFolderKeepsIsNamed_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("status");
    QTest::newRow("made, but cannot take its name") << false << u"Error: Cannot write "_s;
    QTest::newRow("stopped") << true << stopped;
}

// The output folder turned read-only while the row converted: the unfinished file it could not
// delete is named in the row's explanation, so the user can remove it.
void TestBatchScheduler::partialTheFolderKeepsIsNamed()
{
    QFETCH(bool, stop);
    QFETCH(QString, status);
    addRows(1);
    startWithFirstRowHangingAt(Step::Transcoder);
    const QDir folder(m_settings.folder);
    // The files the transcoder writes, without the locks that guard them.
    const auto outputs = [&folder] {
        QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString& name) { return name.endsWith(u".lock"); });
        return names;
    };
    const QStringList partials = outputs();
    QCOMPARE(partials.size(), 1);
    const QFileDevice::Permissions writable = QFile::permissions(m_settings.folder);
    {
        PermissionsObeyed obeyed;
        QVERIFY(QFile::setPermissions(m_settings.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (stop)
            m_run->requestStop();
        else
            m_tools->releaseHanging();
        QVERIFY(runToEnd());
    }
    QVERIFY(QFile::setPermissions(m_settings.folder, writable));
    QVERIFY2(m_jobs->job(0).statusText.startsWith(status), qPrintable(m_jobs->job(0).statusText));
    const QString detail = m_jobs->job(0).stage.details;
    QVERIFY2(detail.startsWith(u"The unfinished file "_s
                 + QDir::toNativeSeparators(folder.filePath(partials.constFirst())) + u" could not be deleted: "_s),
        qPrintable(detail));
    QCOMPARE(outputs(), partials);
}

QTEST_GUILESS_MAIN(TestBatchScheduler)
#include "tst_batchscheduler.moc"
