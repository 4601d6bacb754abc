// Taking a pasted or dropped text in, against the fake video service: which pieces become rows,
// in which order, and what is told once at the end.

#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"
#include "http/fakevideoservice.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString notValid = u"The URL format is not valid."_s;
const QString noConnection = u"Cannot connect to Internet."_s;

QString watch(const QString& id)
{
    return u"http://www.youtube.com/watch?v="_s + id;
}

// What the intake said, in the order it said it: "row ADDRESS TITLE", then "finished".
class IntakeLog : public QObject {
public:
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
    IntakeUnderTest(QNetworkAccessManager& network, const TextLookup& texts)
        : jobs(texts)
        , intake(network, jobs, texts)
    {
        intake.setPageFetchLimits({ .stallLimit = 2s });
    }

    JobListModel jobs;
    AddressIntake intake;
    IntakeLog log { intake };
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

private:
    int pagesRequested() const;

    FakeVideoService m_service;
    QNetworkAccessManager m_network;
    TextLookup m_texts;
};

void TestAddressIntake::initTestCase()
{
    QVERIFY(m_service.start());
    m_service.useAsSystemProxy();
    // The first page answers last, so the order of the rows is the text's, not the answers'.
    const QList<std::pair<QString, int>> pages { { u"one"_s, 300 }, { u"two"_s, 0 }, { u"three"_s, 50 } };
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
    m_service.clearRequests();
}

int TestAddressIntake::pagesRequested() const
{
    int pages = 0;
    for (const FakeRequest& request : m_service.requests())
        pages += request.url.host().contains(u"youtube"_s) ? 1 : 0;
    return pages;
}

void TestAddressIntake::takesAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("pages");

    const auto row = [](const QString& id) { return u"row "_s + watch(id) + u' ' + id; };
    const QString finished = u"finished"_s;
    QTest::newRow("one address") << watch(u"two"_s) << QStringList() << QStringList { row(u"two"_s), finished }
                                 << QStringList() << 1;
    QTest::newRow("order kept while the pages answer out of order")
        << watch(u"one"_s) + u"\r\n"_s + watch(u"two"_s) + u'\t' + watch(u"three"_s) << QStringList()
        << QStringList { row(u"one"_s), row(u"two"_s), row(u"three"_s), finished } << QStringList() << 3;
    QTest::newRow("refused pieces named in one warning after the rows")
        << watch(u"one"_s) + u", nonsense ftp://www.youtube.com/watch?v=x,"_s + watch(u"three"_s) << QStringList()
        << QStringList { row(u"one"_s), row(u"three"_s), finished }
        << QStringList { notValid + u"\n\nnonsense\nftp://www.youtube.com/watch?v=x"_s } << 2;
    QTest::newRow("a single refused piece is not named")
        << u"nonsense"_s << QStringList() << QStringList { finished } << QStringList { notValid } << 0;
    QTest::newRow("nothing at all is refused")
        << u" \r\n"_s << QStringList() << QStringList { finished } << QStringList { notValid } << 0;
    QTest::newRow("duplicates in any letter case and listed addresses passed over silently")
        << watch(u"two"_s) + u" HTTP://WWW.YOUTUBE.COM/watch?v=two www.youtube.com/watch?v=three"_s
        << QStringList { watch(u"three"_s) } << QStringList { row(u"two"_s), finished } << QStringList() << 1;
    QTest::newRow("pages out of reach told once, after the rows")
        << watch(u"gone"_s) + u' ' + watch(u"one"_s) + u' ' + watch(u"gone2"_s) << QStringList()
        << QStringList { row(u"one"_s), finished } << QStringList { noConnection } << 3;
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
    QCOMPARE(under.intake.isBusy(), pages > 0);
    QTRY_COMPARE_WITH_TIMEOUT(under.finished.size(), 1, 5000);
    QVERIFY(!under.intake.isBusy());
    QCOMPARE(under.log.events, events);
    QCOMPARE(under.log.warnings, warnings);
    QCOMPARE(pagesRequested(), pages);
    // Rows are the caller's to add: the intake adds none itself.
    QCOMPARE(under.jobs.rowCount(), listed.size());
    QTest::qWait(50);
    QCOMPARE(under.finished.size(), 1);
}

void TestAddressIntake::rowListedMeanwhileIsNotAddedAgain()
{
    IntakeUnderTest under(m_network, m_texts);
    under.intake.take(watch(u"one"_s));
    under.jobs.appendJob(watch(u"ONE"_s), u"Added by hand"_s);
    QVERIFY(under.finished.wait(5000));
    QCOMPARE(under.log.events, QStringList { u"finished"_s });
    QCOMPARE(under.log.warnings, QStringList());
}

void TestAddressIntake::textTakenWhileBusyJoinsTheOutcome()
{
    IntakeUnderTest under(m_network, m_texts);
    under.intake.take(watch(u"one"_s));
    under.intake.take(u"bad "_s + watch(u"one"_s) + u' ' + watch(u"two"_s));
    QVERIFY(under.finished.wait(5000));
    QCOMPARE(under.log.events,
        (QStringList {
            u"row "_s + watch(u"one"_s) + u" one"_s, u"row "_s + watch(u"two"_s) + u" two"_s, u"finished"_s }));
    // Several pieces in all: the refused one is named.
    QCOMPARE(under.log.warnings, QStringList { notValid + u"\n\nbad"_s });
    QCOMPARE(pagesRequested(), 2);
}

QTEST_GUILESS_MAIN(TestAddressIntake)
#include "tst_addressintake.moc"
