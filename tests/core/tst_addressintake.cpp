// Taking a pasted or dropped text in, against the fake video service: which pieces become rows,
// in which order, and what is told once at the end.

#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/listintake.h"
#include "core/joblist/titlefetchqueue.h"
#include "core/language/textlookup.h"
#include "http/fakevideoservice.h"
#include "tools/fakelistresolver.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// These are the two warnings the intake gives, compared in full: one for refused text and one for
// pages that could not be read.
const QString notValid = u"The URL format is not valid."_s;
const QString noConnection = u"Cannot connect to Internet."_s;

// The http desktop form, which is the address the fake service's routes are keyed by.
QString watch(const QString& id)
{
    return u"http://www.youtube.com/watch?v="_s + id;
}

// What the intake said, in the order it said it: "row ADDRESS TITLE", then "finished".
class IntakeLog : public QObject {
public:
    // Each row is logged as "row ADDRESS TITLE" and each finished signal adds a "finished" entry.
    // The warnings of all finished signals collect in one list, in the order they came.
    explicit IntakeLog(AddressIntake& intake)
    {
        connect(&intake, &AddressIntake::rowReady, this, [this](const QString& address, const QString& title) {
            events.append(u"row "_s + address + u' ' + title);
        });
        connect(&intake, &AddressIntake::finished, this, [this](const QStringList& told) {
            events.append(u"finished"_s);
            warnings.append(told);
        });
    }

    QStringList events;
    QStringList warnings;
};

// An intake over a job list of its own, with what it says logged.
struct IntakeUnderTest {
    // Member order matters here. jobs is built before the intake that takes it, and log and
    // finished, which connect to the intake, are built after it.
    IntakeUnderTest(QNetworkAccessManager& network, const TextLookup& texts)
        : jobs(texts)
        , intake(network, jobs, texts)
    {
        intake.setPageFetchLimits({ .stallLimit = 2s });
    }

    JobListModel jobs;
    AddressIntake intake;
    IntakeLog log { intake };
    // The spy counts finished signals; each test expects exactly one, even after waiting a while
    // longer.
    QSignalSpy finished { &intake, &AddressIntake::finished };
};

} // namespace

class TestAddressIntake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void takesAText_data();
    void takesAText();
    void rowListedMeanwhileIsNotAddedAgain();
    void textTakenWhileBusyJoinsTheOutcome();
    void longTextKeepsOrderAndDuplicatesAcrossSlices();
    void listChangesEndThePaste_data();
    void listChangesEndThePaste();
    void listQuestionCountsOnlyVideosToAdd_data();
    void listQuestionCountsOnlyVideosToAdd();

private:
    int pagesRequested() const;

    FakeVideoService m_service;
    QNetworkAccessManager m_network;
    TextLookup m_texts;
};

void TestAddressIntake::initTestCase()
{
    QVERIFY(m_service.start());
    // Requests to the video site's addresses reach the fake service, which records them for
    // pagesRequested().
    m_service.useAsSystemProxy();
    // The first page answers last, so the order of the rows is the text's, not the answers'.
    const QList<std::pair<QString, int>> pages { { u"one"_s, 300 }, { u"two"_s, 0 }, { u"three"_s, 50 },
        { u"TWO"_s, 0 } };
    // Each page's title is its id followed by " - YouTube". The logged rows show the id alone as
    // the title, so the suffix is cut off.
    for (const auto& [id, delay] : pages) {
        m_service.addRoute(QUrl(watch(id)),
            FakeRoute::page(FakeVideoService::watchPageHtml(id.toUtf8() + " - YouTube")).delayedBy(delay));
    }
    // An empty body: the page is out of reach.
    m_service.addRoute(QUrl(watch(u"gone"_s)), FakeRoute::status(200));
    m_service.addRoute(QUrl(watch(u"gone2"_s)), FakeRoute::status(200));
}

void TestAddressIntake::init()
{
    // Requests are cleared before each test runs, so pagesRequested() counts only the current
    // test's pages.
    m_service.clearRequests();
}

// Any host containing "youtube" counts, look-alikes such as youtube.evil.example included. The
// look-alike row expects 0, which shows that no request went to those hosts.
int TestAddressIntake::pagesRequested() const
{
    int pages = 0;
    for (const FakeRequest& request : m_service.requests())
        pages += request.url.host().contains(u"youtube"_s) ? 1 : 0;
    return pages;
}

void TestAddressIntake::takesAText_data()
{
    // Columns: the text, the addresses listed beforehand, the expected events and warnings, and
    // the number of pages that must be requested.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("pages");

    // The expected row line: the watch address and, as its title, the id itself.
    const auto row = [](const QString& id) { return u"row "_s + watch(id) + u' ' + id; };
    const QString finished = u"finished"_s;
    QTest::newRow("one address") << watch(u"two"_s) << QStringList() << QStringList { row(u"two"_s), finished }
                                 << QStringList() << 1;
    QTest::newRow("order kept while the pages answer out of order")
        << watch(u"one"_s) + u"\r\n"_s + watch(u"two"_s) + u'\t' + watch(u"three"_s) << QStringList()
        << QStringList { row(u"one"_s), row(u"two"_s), row(u"three"_s), finished } << QStringList() << 3;
    // With two refused pieces, the warning names each one on its own line after a blank line. A
    // single refused piece, in the next row, gets the bare warning.
    QTest::newRow("refused pieces named in one warning after the rows")
        << watch(u"one"_s) + u", nonsense ftp://www.youtube.com/watch?v=x,"_s + watch(u"three"_s) << QStringList()
        << QStringList { row(u"one"_s), row(u"three"_s), finished }
        << QStringList { notValid + u"\n\nnonsense\nftp://www.youtube.com/watch?v=x"_s } << 2;
    QTest::newRow("a single refused piece is not named")
        << u"nonsense"_s << QStringList() << QStringList { finished } << QStringList { notValid } << 0;
    // Text that splits into no pieces at all gets the same bare warning.
    QTest::newRow("nothing at all is refused")
        << u" \r\n"_s << QStringList() << QStringList { finished } << QStringList { notValid } << 0;
    // Of the three pieces, the capitalised duplicate of two and the already listed three give
    // nothing and no warning, so only one page is asked for.
    QTest::newRow("duplicates in any letter case and listed addresses passed over silently")
        << watch(u"two"_s) + u" HTTP://WWW.YOUTUBE.COM/watch?v=two www.youtube.com/watch?v=three"_s
        << QStringList { watch(u"three"_s) } << QStringList { row(u"two"_s), finished } << QStringList() << 1;
    // The service's video ids are case-sensitive: only the scheme and host are not.
    QTest::newRow("ids differing in letter case are other videos")
        << watch(u"two"_s) + u' ' + watch(u"TWO"_s) + u' ' + watch(u"three"_s) << QStringList { watch(u"THREE"_s) }
        << QStringList { row(u"two"_s), row(u"TWO"_s), row(u"three"_s), finished } << QStringList() << 3;
    // Both unreachable pages share one noConnection warning, while the reachable one still becomes
    // a row; all 3 pages are requested.
    QTest::newRow("pages out of reach told once, after the rows")
        << watch(u"gone"_s) + u' ' + watch(u"one"_s) + u' ' + watch(u"gone2"_s) << QStringList()
        << QStringList { row(u"one"_s), finished } << QStringList { noConnection } << 3;
    // Look-alike hosts are refused as not valid, so pagesRequested() stays at 0.
    QTest::newRow("look-alike hosts refused, their pages never asked for")
        << u"http://www.youtube.evil.example/watch?v=two youtube.com.attacker.test/watch?v=two"_s << QStringList()
        << QStringList { finished }
        << QStringList { notValid
               + u"\n\nhttp://www.youtube.evil.example/watch?v=two\nyoutube.com.attacker.test/watch?v=two"_s }
        << 0;
    // When both kinds of warning arise, the not-valid one comes first.
    QTest::newRow("refused before unreachable")
        << u"bad "_s + watch(u"gone"_s) << QStringList() << QStringList { finished }
        << QStringList { notValid + u"\n\nbad"_s, noConnection } << 1;
}

void TestAddressIntake::takesAText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, events);
    QFETCH(QStringList, warnings);
    QFETCH(int, pages);

    IntakeUnderTest under(m_network, m_texts);
    for (const QString& address : listed)
        under.jobs.appendJob(address, u"Listed"_s);

    under.intake.take(text);
    // isBusy() is true right after take() exactly when the row expects some page to be requested.
    QCOMPARE(under.intake.isBusy(), pages > 0);
    QTRY_COMPARE_WITH_TIMEOUT(under.finished.size(), 1, 5000);
    QVERIFY(!under.intake.isBusy());
    QCOMPARE(under.log.events, events);
    QCOMPARE(under.log.warnings, warnings);
    QCOMPARE(pagesRequested(), pages);
    // Rows are the caller's to add: the intake adds none itself.
    QCOMPARE(under.jobs.rowCount(), listed.size());
    // Waits a little longer so that a second finished signal, if one came, would be caught.
    QTest::qWait(50);
    QCOMPARE(under.finished.size(), 1);
}

void TestAddressIntake::rowListedMeanwhileIsNotAddedAgain()
{
    IntakeUnderTest under(m_network, m_texts);
    under.intake.take(watch(u"one"_s));
    // The same video, in capitals, is listed by hand while its page is still on the way (delayed
    // 300 ms). When that page answers, no row and no warning come of it.
    under.jobs.appendJob(u"http://WWW.YOUTUBE.COM/watch?v=one"_s, u"Added by hand"_s);
    QVERIFY(under.finished.wait(5000));
    QCOMPARE(under.log.events, QStringList { u"finished"_s });
    QCOMPARE(under.log.warnings, QStringList());
}

void TestAddressIntake::textTakenWhileBusyJoinsTheOutcome()
{
    IntakeUnderTest under(m_network, m_texts);
    under.intake.take(watch(u"one"_s));
    // A second text arrives while the first is still fetching. Its duplicate of one is dropped and
    // bad is refused, and a single finished signal covers both texts.
    under.intake.take(u"bad "_s + watch(u"one"_s) + u' ' + watch(u"two"_s));
    QVERIFY(under.finished.wait(5000));
    QCOMPARE(under.log.events,
        (QStringList {
            u"row "_s + watch(u"one"_s) + u" one"_s, u"row "_s + watch(u"two"_s) + u" two"_s, u"finished"_s }));
    // Several pieces in all: the refused one is named.
    QCOMPARE(under.log.warnings, QStringList { notValid + u"\n\nbad"_s });
    // Two pages, one and two: the duplicate of one is not fetched again.
    QCOMPARE(pagesRequested(), 2);
}

void TestAddressIntake::longTextKeepsOrderAndDuplicatesAcrossSlices()
{
    // Thousands of pieces are judged over several turns of the event loop; what the text means
    // does not change with where a slice ends.
    IntakeUnderTest under(m_network, m_texts);
    QStringList pieces;
    // Even indices give words and odd ones the unreachable page: 10000 words and 10000 copies of
    // gone, between one at the start and, at the end, a capitalised one followed by two.
    for (int index = 0; index < 20000; ++index)
        pieces.append(index % 2 == 0 ? u"word"_s + QString::number(index) : watch(u"gone"_s));
    pieces.prepend(watch(u"one"_s));
    pieces.append(u"HTTP://WWW.YOUTUBE.COM/watch?v=one"_s);
    pieces.append(watch(u"two"_s));
    under.intake.take(pieces.join(u'\n'));
    QVERIFY(under.intake.isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(under.finished.size(), 1, 30000);
    QCOMPARE(under.log.events,
        (QStringList { u"row "_s + watch(u"one"_s) + u" one"_s, u"row "_s + watch(u"two"_s) + u" two"_s,
            u"finished"_s }));
    // Two warnings: not valid for the words, and no connection for gone.
    QCOMPARE(under.log.warnings.size(), 2);
    // The not-valid warning ends with word18 and an ellipsis, so the list of names is cut short
    // rather than naming all 10000 words.
    QVERIFY(under.log.warnings.constFirst().endsWith(u"\nword18\n\u2026"_s));
    // Three pages: one, gone only once for all its copies, and two.
    QCOMPARE(pagesRequested(), 3);
}

void TestAddressIntake::listChangesEndThePaste_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("rowsLeft");
    // Clear List: nothing more comes of the paste, no page is asked for beyond those on the way.
    // Remove: the rows left stay, the paste goes on.
    QTest::newRow("clear") << true << 0;
    // All 30 addresses become rows and removing row 0 leaves 29.
    QTest::newRow("remove") << false << 29;
}

void TestAddressIntake::listChangesEndThePaste()
{
    QFETCH(bool, clear);
    QFETCH(int, rowsLeft);
    QStringList addresses;
    for (int index = 0; index < 30; ++index) {
        const QString id = u"slow"_s + QString::number(index);
        m_service.addRoute(
            QUrl(watch(id)), FakeRoute::page(FakeVideoService::watchPageHtml(id.toUtf8() + " - YouTube")).delayedBy(30));
        addresses.append(watch(id));
    }
    IntakeUnderTest under(m_network, m_texts);
    // Here the test adds each row as it comes, so clearing or removing rows acts on what the paste
    // has already produced.
    connect(&under.intake, &AddressIntake::rowReady, &under.jobs,
        [&under](const QString& address, const QString& title) { under.jobs.appendJob(address, title); });
    under.intake.take(addresses.join(u'\n'));
    // Waits until at least six rows are in, with the rest still on the way, since each page is
    // delayed by 30 ms.
    QTRY_VERIFY_WITH_TIMEOUT(under.jobs.rowCount() >= 6, 10000);
    // After a clear, only pages already in flight may still be requested, so at most the rows
    // listed plus concurrentFetches. For example, 6 rows give 6 + concurrentFetches.
    const int pagesAtMost = clear ? under.jobs.rowCount() + TitleFetchQueue::concurrentFetches : 30;
    if (clear) {
        // Clearing ends the paste at once: finished has been emitted by the time clear() returns,
        // and the intake is no longer busy.
        under.jobs.clear();
        QCOMPARE(under.finished.size(), 1);
        QVERIFY(!under.intake.isBusy());
    } else {
        // Removing row 0 leaves the paste running, so the remaining pages still arrive.
        under.jobs.removeJobs({ 0 });
        QTRY_COMPARE_WITH_TIMEOUT(under.finished.size(), 1, 10000);
    }
    // Waits 300 ms to catch any row or finished signal that arrives late.
    QTest::qWait(300);
    QCOMPARE(under.jobs.rowCount(), rowsLeft);
    QCOMPARE(under.finished.size(), 1);
    QCOMPARE(under.log.warnings, QStringList());
    QVERIFY2(pagesRequested() <= pagesAtMost, qPrintable(QString::number(pagesRequested())));
}

void TestAddressIntake::listQuestionCountsOnlyVideosToAdd_data()
{
    QTest::addColumn<QStringList>("entryIds");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("asked"); // the count the question names; 0: not asked
    QTest::addColumn<int>("rows"); // the rows the list gives

    // Ids of the service's form: eleven characters.
    QStringList ids;
    // Each id is "video" plus a six-digit number, as in video000001. ids.at(7) is video000008.
    for (int number = 1; number <= 202; ++number)
        ids.append(u"video%1"_s.arg(number, 6, 10, QLatin1Char('0')));
    // From the rows below: a list that adds exactly many videos is not asked about, while many + 1
    // is.
    const int many = ListIntake::manyVideos;
    const auto listedAs = [](const QString& id) { return u"https://www.youtube.com/watch?v="_s + id; };
    QTest::newRow("a video twice in the list counts once")
        << ids.first(many) + QStringList { ids.at(7) } << QStringList() << 0 << many;
    QTest::newRow("a video already listed is not counted")
        << ids.first(many + 1) << QStringList { listedAs(ids.at(3)) } << 0 << many;
    QTest::newRow("one more than many to add is asked about")
        << ids.first(many + 2) << QStringList { listedAs(ids.at(3)) } << many + 1 << many + 1;
    // VIDEO000008, in capitals, is a different video from video000008, so the list has many + 1 to
    // add and is asked about.
    QTest::newRow("ids differing in letter case are two videos")
        << ids.first(many) + QStringList { ids.at(7).toUpper() } << QStringList() << many + 1 << many + 1;
}

// Whether a list is long enough to ask about, and the number the question names, count only the
// rows the list will add: not a video listed already, nor one the list holds twice.
void TestAddressIntake::listQuestionCountsOnlyVideosToAdd()
{
    QFETCH(QStringList, entryIds);
    QFETCH(QStringList, listed);
    QFETCH(int, asked);
    QFETCH(int, rows);
    QTemporaryDir folder;
    // The fake resolver works in a temporary folder. Its answer for the playlist is a flat list of
    // the entries, each titled "Song " plus its id.
    FakeListResolver resolver(folder.path(), folder.path());
    const QString playlist = u"https://www.youtube.com/playlist?list=PLmany"_s;
    QList<FakeListEntry> entries;
    for (const QString& id : std::as_const(entryIds))
        entries.append({ id, u"Song "_s + id, {} });
    resolver.answer(playlist, flatListAnswer(u"PLmany"_s, u"Many"_s, entries));

    IntakeUnderTest under(m_network, m_texts);
    // The list intake gets the resolver through a function that returns its setup, here only the
    // fake resolver's path.
    ListIntake lists([path = resolver.path()] { return ResolverSetup { .resolverPath = path }; });
    under.intake.setListIntake(&lists);
    for (const QString& address : std::as_const(listed))
        under.jobs.appendJob(address, u"Listed"_s);
    int added = 0;
    connect(&under.intake, &AddressIntake::rowsReady, &under.jobs,
        [&added](const QVector<JobListModel::Job>& jobs) { added += int(jobs.size()); });
    QList<int> questions;
    // Each question's video count is recorded, and the question is answered yes on the next
    // event-loop turn rather than inside the signal.
    connect(&lists, &ListIntake::questionAsked, &under.jobs, [&lists, &questions](const ListQuestion& question) {
        questions.append(question.videos);
        QTimer::singleShot(0, &lists, [&lists] { lists.answer(true); });
    });

    under.intake.take(playlist);
    QTRY_COMPARE_WITH_TIMEOUT(under.finished.size(), 1, 30000);
    // asked == 0 means that no question at all may be asked.
    QCOMPARE(questions, asked > 0 ? QList<int> { asked } : QList<int>());
    // added sums the jobs of every rowsReady batch, so it is the total number of rows the list
    // gave.
    QCOMPARE(added, rows);
}

QTEST_GUILESS_MAIN(TestAddressIntake)
#include "tst_addressintake.moc"
