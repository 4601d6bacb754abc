// The job list model's rows: a new row is ready, a stage is put in words once, in the pack in
// force then, and handed out whole through its role; its details are the row's tooltip.

#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString shippedPack(const QString& name)
{
    return QStringLiteral(QUAVERLY_SOURCE_DIR "/data/Langs/") + name + u".ini"_s;
}

// The roles of each dataChanged() so far, and the columns it spanned.
struct Changes {
    explicit Changes(JobListModel& jobs)
        : spy(&jobs, &JobListModel::dataChanged)
    {
    }
    QList<int> rolesOfLast() const { return spy.constLast().at(2).value<QList<int>>(); }
    int firstColumnOfLast() const { return spy.constLast().at(0).toModelIndex().column(); }
    int lastColumnOfLast() const { return spy.constLast().at(1).toModelIndex().column(); }

    QSignalSpy spy;
};

} // namespace

class TestJobListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void newRowIsReadyInThePackInForce();
    void rowsOfAListAreAddedReadyInOneInsertion();
    void stageIsHandedOutWhole();
    void wordsShownKeepTheirLanguage_data();
    void wordsShownKeepTheirLanguage();
    void downloadCountsRenewTheText();
    void furtherCountsAreToldAtMostEvery100ms();
    void sameStageChangesNothing();
    void failureDetailsAreTheRowsTooltip();
    void jobsAreFoundWhereverTheirRowsMoved_data();
    void jobsAreFoundWhereverTheirRowsMoved();

private:
    QString statusCell(int row) const
    {
        return m_jobs->data(m_jobs->index(row, JobListModel::StatusColumn), Qt::DisplayRole).toString();
    }

    TextLookup m_texts;
    std::unique_ptr<JobListModel> m_jobs;
};

void TestJobListModel::init()
{
    m_texts.setLanguageFile(shippedPack(u"Deutsch"_s));
    m_jobs = std::make_unique<JobListModel>(m_texts);
    m_jobs->appendJob(u"http://www.youtube.com/watch?v=abc"_s, u"A title"_s);
}

void TestJobListModel::newRowIsReadyInThePackInForce()
{
    QCOMPARE(m_jobs->job(0).stage, RowStage::ready());
    QCOMPARE(m_jobs->job(0).statusText, u"Bereit..."_s);
    QCOMPARE(statusCell(0), u"Bereit..."_s);
    m_texts.setLanguageFile(shippedPack(u"English"_s));
    m_jobs->appendJob(u"http://www.youtube.com/watch?v=def"_s, u"Another"_s);
    QCOMPARE(statusCell(1), u"Ready..."_s);
    QCOMPARE(statusCell(0), u"Bereit..."_s);
}

void TestJobListModel::rowsOfAListAreAddedReadyInOneInsertion()
{
    QVector<JobListModel::Job> listed(2);
    listed[0].url = u"http://www.youtube.com/watch?v=one"_s;
    listed[0].listTitle = u"Mix"_s;
    listed[0].listPosition = 1;
    listed[1].url = u"http://www.youtube.com/watch?v=two"_s;
    listed[1].stage = RowStage::completed(); // whatever the caller left there
    listed[1].id = 77;
    QSignalSpy inserted(m_jobs.get(), &JobListModel::rowsInserted);
    m_jobs->appendJobs(listed);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(m_jobs->rowCount(), 3);
    QCOMPARE(m_jobs->job(1).listTitle, u"Mix"_s);
    QCOMPARE(m_jobs->job(1).listPosition, 1);
    for (int row = 1; row < 3; ++row) {
        QCOMPARE(m_jobs->job(row).stage, RowStage::ready());
        QCOMPARE(statusCell(row), u"Bereit..."_s);
    }
    QCOMPARE(m_jobs->rowOfJob(m_jobs->job(2).id), 2);
    QVERIFY(m_jobs->job(1).id != m_jobs->job(0).id && m_jobs->job(2).id != m_jobs->job(1).id);
}

void TestJobListModel::stageIsHandedOutWhole()
{
    const RowStage converting = RowStage::converting(RowProgress { 30, 600 });
    m_jobs->setStage(0, converting);
    const QVariant stage = m_jobs->data(m_jobs->index(0, JobListModel::StatusColumn), JobListModel::StageRole);
    QCOMPARE(stage.value<RowStage>(), converting);
    QCOMPARE(m_jobs->data(m_jobs->index(0, JobListModel::TitleColumn), JobListModel::StageRole), QVariant());
}

// A stage that moves on in the same words keeps the text shown, in its language; new words
// come in the pack in force.
void TestJobListModel::wordsShownKeepTheirLanguage_data()
{
    QTest::addColumn<RowStage>("first");
    QTest::addColumn<RowStage>("next");
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("converting seconds") << RowStage::converting() << RowStage::converting(RowProgress { 5, 60 })
                                        << u"Wird konvertiert... Bitte warten..."_s;
    QTest::newRow("resolved, downloading not counted yet")
        << RowStage::resolving() << RowStage::downloading() << u"Wird heruntergeladen..."_s;
    QTest::newRow("waiting for a tools update")
        << RowStage::resolving() << RowStage::waitingForToolsUpdate() << u"Wird heruntergeladen..."_s;
    QTest::newRow("resolved again with the new tools")
        << RowStage::waitingForToolsUpdate() << RowStage::resolving() << u"Wird heruntergeladen..."_s;
    QTest::newRow("new words") << RowStage::converting(RowProgress { 59, 60 }) << RowStage::completed()
                               << u"Completed!"_s;
}

void TestJobListModel::wordsShownKeepTheirLanguage()
{
    QFETCH(RowStage, first);
    QFETCH(RowStage, next);
    QFETCH(QString, shownAfter);
    m_jobs->setStage(0, first);
    m_texts.setLanguageFile(shippedPack(u"English"_s));
    Changes changes(*m_jobs);
    m_jobs->setStage(0, next);
    QCOMPARE(m_jobs->job(0).stage, next);
    QCOMPARE(statusCell(0), shownAfter);
    QCOMPARE(changes.spy.size(), 1);
    QCOMPARE(changes.rolesOfLast().contains(Qt::DisplayRole), shownAfter == u"Completed!");
    QVERIFY(changes.rolesOfLast().contains(JobListModel::StageRole));
    QCOMPARE(changes.firstColumnOfLast(), int(JobListModel::StatusColumn));
}

void TestJobListModel::downloadCountsRenewTheText()
{
    // Every count told at once, as a list pacing nothing would: the words are the point here.
    m_jobs->setCountInterval(std::chrono::milliseconds(0));
    m_jobs->setStage(0, RowStage::downloading());
    Changes changes(*m_jobs);
    m_jobs->setStage(0, RowStage::downloading(RowProgress { 0, 10000000 }));
    QCOMPARE(statusCell(0), u"0%"_s);
    m_jobs->setStage(0, RowStage::downloading(RowProgress { 3000000, 10000000 }));
    QCOMPARE(statusCell(0), u"30% [ 2.86 MB / 9.54 MB ]"_s);
    QCOMPARE(changes.spy.size(), 2);
    QVERIFY(changes.rolesOfLast().contains(Qt::DisplayRole));
    // A count that leaves the same words tells only of the stage.
    m_jobs->setStage(0, RowStage::downloading(RowProgress { 3000001, 10000000 }));
    QCOMPARE(changes.spy.size(), 3);
    QCOMPARE(changes.rolesOfLast(), QList<int> { JobListModel::StageRole });
    QCOMPARE(statusCell(0), u"30% [ 2.86 MB / 9.54 MB ]"_s);
}

// A row's first count is told at once; further ones within 100 ms are held back and told once,
// the last of them; a new stage is told at once and takes what was held back with it.
void TestJobListModel::furtherCountsAreToldAtMostEvery100ms()
{
    m_jobs->appendJob(u"http://www.youtube.com/watch?v=def"_s, u"Another"_s);
    m_jobs->setStage(0, RowStage::converting());
    m_jobs->setStage(1, RowStage::converting());
    Changes changes(*m_jobs);
    QElapsedTimer sinceFirstCount;
    sinceFirstCount.start();
    m_jobs->setStage(0, RowStage::converting(RowProgress { 1, 60 }));
    QCOMPARE(changes.spy.size(), 1);
    m_jobs->setStage(0, RowStage::converting(RowProgress { 2, 60 }));
    m_jobs->setStage(0, RowStage::converting(RowProgress { 3, 60 }));
    m_jobs->setStage(1, RowStage::converting(RowProgress { 7, 60 })); // another row: its first count
    QCOMPARE(changes.spy.size(), 2);
    // The row itself already holds its last count; only telling the views waits.
    QCOMPARE(m_jobs->job(0).stage, RowStage::converting(RowProgress { 3, 60 }));

    QTRY_COMPARE_WITH_TIMEOUT(changes.spy.size(), 3, 2000);
    QVERIFY(sinceFirstCount.elapsed() >= 100);
    QCOMPARE(changes.spy.constLast().at(0).toModelIndex(), m_jobs->index(0, JobListModel::StatusColumn));
    QVERIFY(changes.rolesOfLast().contains(JobListModel::StageRole));

    // Held back, then overtaken by a new stage: told once, at once.
    m_jobs->setStage(0, RowStage::converting(RowProgress { 4, 60 }));
    m_jobs->setStage(0, RowStage::completed(u"/music/a.mp3"_s));
    QCOMPARE(changes.spy.size(), 4);
    QVERIFY(changes.rolesOfLast().contains(Qt::DisplayRole));
    QTest::qWait(200);
    QCOMPARE(changes.spy.size(), 4);
}

void TestJobListModel::sameStageChangesNothing()
{
    m_jobs->setStage(0, RowStage::stopped());
    Changes changes(*m_jobs);
    m_jobs->setStage(0, RowStage::stopped());
    m_jobs->setStage(5, RowStage::completed()); // no such row
    QCOMPARE(changes.spy.size(), 0);
    QCOMPARE(statusCell(0), u"Abgebrochen"_s);
}

void TestJobListModel::failureDetailsAreTheRowsTooltip()
{
    Changes changes(*m_jobs);
    m_jobs->setStage(0, RowStage::failed(RowStage::Failure::CannotDownload, u"HTTP 403"_s));
    QCOMPARE(statusCell(0), u"Fehler: Dieses Video kann nicht heruntergeladen werden"_s);
    for (int column = 0; column < JobListModel::ColumnCount; ++column)
        QCOMPARE(m_jobs->data(m_jobs->index(0, column), Qt::ToolTipRole).toString(), u"HTTP 403"_s);
    // The status cell first, as for any stage, then the tooltip across the row.
    QCOMPARE(changes.spy.size(), 2);
    QCOMPARE(changes.spy.constFirst().at(0).toModelIndex().column(), int(JobListModel::StatusColumn));
    QCOMPARE(changes.rolesOfLast(), QList<int> { Qt::ToolTipRole });
    QCOMPARE(changes.firstColumnOfLast(), 0);
    QCOMPARE(changes.lastColumnOfLast(), JobListModel::ColumnCount - 1);

    // The next run starts the row again: the tooltip goes.
    m_jobs->setStage(0, RowStage::resolving());
    QCOMPARE(m_jobs->data(m_jobs->index(0, 0), Qt::ToolTipRole), QVariant());
    QCOMPARE(changes.spy.size(), 4);
    QCOMPARE(changes.rolesOfLast(), QList<int> { Qt::ToolTipRole });
}

void TestJobListModel::jobsAreFoundWhereverTheirRowsMoved_data()
{
    QTest::addColumn<QList<QVector<int>>>("removals"); // rows removed in turn, rows added after each
    QTest::newRow("nothing removed") << QList<QVector<int>> {};
    QTest::newRow("the first row") << QList<QVector<int>> { { 0 } };
    QTest::newRow("the last row, then the first") << QList<QVector<int>> { { 5 }, { 0 } };
    QTest::newRow("rows apart, any order, twice over") << QList<QVector<int>> { { 4, 1, 4, 2 } };
    QTest::newRow("every row") << QList<QVector<int>> { { 0, 1, 2, 3, 4, 5 } };
    QTest::newRow("removed, added, removed") << QList<QVector<int>> { { 2 }, { 3, 0 } };
}

// Rows come and go before and after a job's row: the job is found in the row it is in now, a
// job removed is found nowhere, and a list cleared holds none of the jobs it had.
void TestJobListModel::jobsAreFoundWhereverTheirRowsMoved()
{
    QFETCH(QList<QVector<int>>, removals);
    QList<quint64> removed;
    for (int row = 1; row < 6; ++row)
        m_jobs->appendJob(u"http://www.youtube.com/watch?v=%1"_s.arg(row), {});
    for (const QVector<int>& rows : removals) {
        for (const int row : rows) {
            if (row < m_jobs->rowCount() && !removed.contains(m_jobs->job(row).id))
                removed.append(m_jobs->job(row).id);
        }
        m_jobs->removeJobs(rows);
        m_jobs->appendJob(u"http://www.youtube.com/watch?v=added%1"_s.arg(m_jobs->rowCount()), {});
    }
    for (int row = 0; row < m_jobs->rowCount(); ++row)
        QCOMPARE(m_jobs->rowOfJob(m_jobs->job(row).id), row);
    for (const quint64 id : std::as_const(removed))
        QCOMPARE(m_jobs->rowOfJob(id), -1);
    const quint64 kept = m_jobs->job(0).id;
    m_jobs->clear();
    QCOMPARE(m_jobs->rowOfJob(kept), -1);
    m_jobs->appendJob(u"http://www.youtube.com/watch?v=new"_s, {});
    QCOMPARE(m_jobs->rowOfJob(m_jobs->job(0).id), 0);
}

QTEST_GUILESS_MAIN(TestJobListModel)
#include "tst_joblistmodel.moc"
