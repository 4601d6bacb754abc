// "Paste URL", "Remove" and "Clear" on the real main window, with pages served by the fake video
// service through http_proxy.

#include "app/appwindows.h"
#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "http/unreachableproxy.h"
#include "tools/fakeresolver.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "window/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The tests compare whole message texts, so these strings must match the dialog wording exactly.
const QString notValid = u"The URL format is not valid."_s;
const QString noConnection = u"Cannot connect to Internet."_s;

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    // Counts only Paint events. The filter returns the base class result and filters nothing, so
    // every event still reaches the widget.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The fake video service lives for the whole test case and serves pages as the system proxy.
// Environment, resolver and windows are built again in init for every test, so each test gets an
// empty job list.
class TestJobListCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pasteAddsARow_data();
    void pasteAddsARow();
    void refusedAddressesAskNothing_data();
    void refusedAddressesAskNothing();
    void unreachablePagesAddNothing_data();
    void unreachablePagesAddNothing();
    void refusedConnectionAddsNothing();
    void duplicateInOtherCaseIsIgnoredSilently();
    void textsComeFromTheLanguagePack();
    void removeAndClear();
    void windowStaysUsableWhileAPageLoads();
    void runStartedDuringAFetchKeepsPasteDisabled();
    void closingTheWindowDuringAFetch();
    void severalAddressesAtOnce();
    void droppedLinksAndText_data();
    void droppedLinksAndText();
    void dropsAreRefusedWhileAdding();
    void pasteAndDeleteKeysOverTheList();

private:
    // Valid only while m_windows exists: after m_windows.reset() in closingTheWindowDuringAFetch,
    // neither form() nor jobs() may be called.
    MainWindow& form() const { return *m_windows->mainWindow(); }
    JobListModel& jobs() const { return m_windows->jobs(); }
    // Puts the text on the system clipboard and clicks btnAddFiles, so the add command reads
    // whatever the clipboard holds.
    void paste(const QString& clipboardText);
    QStringList row(int index) const;
    QList<FakeRequest> pageRequests() const;
    // A real run over a row whose resolver never answers: it holds the list until stopRun().
    void startRunThatHangs(const QString& address);
    void stopRun();

    // Shared by every test. Its route table and request log carry over, which is why init clears
    // requests and pasteAddsARow removes its route at the end.
    FakeVideoService m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<FakeResolver> m_resolver;
    std::unique_ptr<AppWindows> m_windows;
    QList<ShownMessage> m_messages;
};

void TestJobListCommands::initTestCase()
{
    // The service must be listening before it is installed as proxy, or every page fetch would
    // fail.
    QVERIFY(m_service.start());
    m_service.useAsSystemProxy();
    // Installed once for the whole test case; init only empties the list.
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
}

void TestJobListCommands::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    m_resolver = std::make_unique<FakeResolver>(m_environment->programFolder(), m_environment->rootFolder());
    m_windows = std::make_unique<AppWindows>(m_environment->services());
    // A 300 ms stall limit makes unanswered pages fail fast. Tests that serve slower pages raise
    // the limit themselves.
    m_windows->addressIntake().setPageFetchLimits({ .stallLimit = 300ms });
    m_messages.clear();
    m_service.clearRequests();
}

void TestJobListCommands::cleanup()
{
    // Destroyed in the reverse order of creation: the windows were built from the environment's
    // services.
    m_windows.reset();
    m_resolver.reset();
    m_environment.reset();
}

void TestJobListCommands::cleanupTestCase()
{
    setMessageBoxRecorder(nullptr);
}

void TestJobListCommands::paste(const QString& clipboardText)
{
    QGuiApplication::clipboard()->setText(clipboardText);
    QTest::mouseClick(control<QPushButton>(&form(), u"btnAddFiles"_s), Qt::LeftButton);
}

void TestJobListCommands::startRunThatHangs(const QString& address)
{
    // The resolver is told never to answer for this address, so the run stays active until
    // stopRun().
    m_resolver->hang(QUrl(address));
    // Appended only if missing, since the list holds one row per address.
    if (!jobs().containsUrl(address))
        jobs().appendJob(address, u"Hangs"_s);
    QTest::mouseClick(control<QPushButton>(&form(), u"btnConvert"_s), Qt::LeftButton);
    QVERIFY(m_windows->batchRun().isActive());
    // Waits until the run has called the resolver, so the run holds the list when the helper
    // returns.
    QTRY_COMPARE_WITH_TIMEOUT(m_resolver->calls().size(), 1, eventWaitMs);
}

void TestJobListCommands::stopRun()
{
    // The spy is connected before the click, so a finished signal sent during the click is not
    // missed.
    QSignalSpy finished(&m_windows->batchRun(), &BatchRun::finished);
    QTest::mouseClick(control<QPushButton>(&form(), u"btnStop"_s), Qt::LeftButton);
    QVERIFY(finished.wait(5000));
}

QStringList TestJobListCommands::row(int index) const
{
    const JobListModel::Job& job = jobs().job(index);
    // The three values tests compare: address, title and status text.
    return { job.url, job.title, job.statusText };
}

QList<FakeRequest> TestJobListCommands::pageRequests() const
{
    QList<FakeRequest> pages;
    for (const FakeRequest& request : m_service.requests()) {
        // Keeps only requests whose host contains "youtube", so other traffic through the proxy
        // does not change the counts.
        if (request.url.host().contains(u"youtube"_s))
            pages.append(request);
    }
    return pages;
}

void TestJobListCommands::pasteAddsARow_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("served");
    QTest::addColumn<QByteArray>("titleElement");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");

    QTest::newRow("blanks and a line break trimmed, www. gets http://")
        << u" \r\n www.youtube.com/watch?v=tom \n"_s << u"http://www.youtube.com/watch?v=tom"_s
        << QByteArray("Tom &amp; Jerry - YouTube") << u"http://www.youtube.com/watch?v=tom"_s << u"Tom amp Jerry"_s;
    // Pasted as served.
    const auto addRow
        = [](const char* name, const QString& address, const QByteArray& titleElement, const QString& title) {
              QTest::newRow(name) << address << address << titleElement << address << title;
          };
    // Each of these rows pastes the same address the service serves. Expected titles: "Don&#39;t"
    // becomes "Dont", and "AC/DC: Live?" becomes "ACDC Live".
    addRow("apostrophe entity", u"http://www.youtube.com/watch?v=dont"_s, "Don&#39;t Stop - YouTube", u"Dont Stop"_s);
    addRow(
        "slash, colon, question mark", u"http://youtube.com/watch?v=acdc"_s, "AC/DC: Live? - YouTube", u"ACDC Live"_s);
    addRow("quote entities", u"http://www.youtube.com/watch?v=hi"_s, "&quot;Hi&quot; - YouTube", u"Hi"_s);
    addRow("non-ASCII title", u"http://www.youtube.com/watch?v=cafe"_s,
        "Caf\xc3\xa9 \xe2\x99\xab \xd0\x9c\xd0\xb8\xd1\x80 - YouTube", u"Caf\u00e9 \u266b \u041c\u0438\u0440"_s);
    // Without a blank before the hyphen the suffix is not recognised, and the row gets the
    // fallback title.
    addRow("no white space before the hyphen", u"http://www.youtube.com/watch?v=tight"_s, "Song- YouTube",
        u"Unknown Video Title"_s);
    // The second line differs only in the case of scheme and host, so it counts as the same
    // address: one row and one request.
    QTest::newRow("the same address twice is one row")
        << u"http://www.youtube.com/watch?v=twice\nHTTP://WWW.YOUTUBE.COM/watch?v=twice"_s
        << u"http://www.youtube.com/watch?v=twice"_s << QByteArray("Twice - YouTube")
        << u"http://www.youtube.com/watch?v=twice"_s << u"Twice"_s;
}

void TestJobListCommands::pasteAddsARow()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, served);
    QFETCH(QByteArray, titleElement);
    QFETCH(QString, url);
    QFETCH(QString, title);

    m_service.addRoute(QUrl(served), FakeRoute::page(FakeVideoService::watchPageHtml(titleElement)));
    paste(clipboard);
    // The button is disabled while the fetch runs and enabled again once the row is in.
    QVERIFY(!control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 1, eventWaitMs);
    QCOMPARE(row(0), QStringList({ url, title, u"Ready..."_s }));
    QVERIFY(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    QCOMPARE(m_messages.size(), 0);
    // Exactly one page request, made to the served host and path.
    QCOMPARE(pageRequests().size(), 1);
    QCOMPARE(pageRequests()[0].hostAndPath(), QUrl(served).host() + QUrl(served).path());
    // Removed because the service and its routes outlive the row.
    m_service.removeRoute(QUrl(served));
}

void TestJobListCommands::refusedAddressesAskNothing_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("ftp gets http:// and is refused") << u"ftp://www.youtube.com/watch?v=x"_s;
    QTest::newRow("empty clipboard") << QString();
    QTest::newRow("other site") << u"http://www.example.com/watch?v=x"_s;
    QTest::newRow("only blanks") << u" \r\n\t"_s;
    QTest::newRow("a look-alike of a share link") << u"https://youtu.be.example.net/abc"_s;
}

void TestJobListCommands::refusedAddressesAskNothing()
{
    QFETCH(QString, clipboard);
    paste(clipboard);
    // Refused before any fetch: the command is available again at once.
    QVERIFY(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, notValid);
    QCOMPARE(m_messages[0].caption, u"Quaverly"_s);
    QCOMPARE(m_messages[0].icon, MessageIcon::Warning);
    QCOMPARE(jobs().rowCount(), 0);
}

void TestJobListCommands::unreachablePagesAddNothing_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<FakeRoute>("route");
    QTest::addColumn<QByteArray>("method");

    const QString address = u"http://www.youtube.com/watch?v=gone"_s;
    // Each row makes the fetch fail in a different way: an empty 200 body, a server that never
    // answers, or headers followed by silence. The last two end at the 300 ms stall limit set in
    // init.
    QTest::newRow("empty body") << address << FakeRoute::status(200) << QByteArray("GET");
    QTest::newRow("silent server") << address << FakeRoute::stall() << QByteArray("GET");
    QTest::newRow("silent after the headers")
        << address << FakeRoute::page("<title>x").stallingAfter(0) << QByteArray("GET");
    // Accepted as written (no http:// in front); the service offers no TLS, so it cannot connect.
    QTest::newRow("HTTPS in capitals") << u"HTTPS://WWW.YOUTUBE.COM/watch?v=gone"_s << FakeRoute::status(404)
                                       << QByteArray("CONNECT");
    // A share link becomes the watch address, which is on https (so, here, out of reach).
    QTest::newRow("share link") << u"youtu.be/gone?si=Xy12"_s << FakeRoute::status(404) << QByteArray("CONNECT");
}

void TestJobListCommands::unreachablePagesAddNothing()
{
    QFETCH(QString, clipboard);
    QFETCH(FakeRoute, route);
    QFETCH(QByteArray, method);

    // Every row uses this one route; an https address reaches the service only as a CONNECT
    // request.
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=gone"_s), route);
    paste(clipboard);
    QVERIFY(!control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    // Waits up to 5000 ms: a stalled page ends only when its stall limit runs out.
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 1, 5000);
    QCOMPARE(m_messages[0].text, noConnection);
    QCOMPARE(m_messages[0].icon, MessageIcon::Warning);
    QVERIFY(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    QCOMPARE(jobs().rowCount(), 0);
    QCOMPARE(pageRequests().size(), 1);
    // GET for pages fetched through the proxy, CONNECT for https addresses it cannot tunnel.
    QCOMPARE(pageRequests()[0].method, method);
}

void TestJobListCommands::refusedConnectionAddsNothing()
{
    QVERIFY(useUnreachableProxy());
    paste(u"http://www.youtube.com/watch?v=abc"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 1, eventWaitMs);
    // The fake service is made the proxy again before the checks, so a failing comparison does not
    // leave the unreachable proxy in place for later tests.
    m_service.useAsSystemProxy();
    QCOMPARE(m_messages[0].text, noConnection);
    QVERIFY(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    QCOMPARE(jobs().rowCount(), 0);
}

void TestJobListCommands::duplicateInOtherCaseIsIgnoredSilently()
{
    m_service.addWatchPage(u"dup"_s, "Song");
    m_service.addWatchPage(u"next"_s, "Next");
    paste(u"http://www.youtube.com/watch?v=dup"_s);
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 1, eventWaitMs);
    // Forgets the first paste's request, so the count below sees only later pastes.
    m_service.clearRequests();

    // Scheme and host in any case; the video id is case-sensitive and stays as it was.
    paste(u"  HTTP://WWW.YOUTUBE.COM/watch?v=dup\n"_s);
    QVERIFY(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled()); // no fetch was started
    // A later paste's request is the only one the service sees.
    paste(u"http://www.youtube.com/watch?v=next"_s);
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 2, eventWaitMs);
    QCOMPARE(pageRequests().size(), 1);
    QCOMPARE(pageRequests()[0].url.query(), u"v=next"_s);
    QCOMPARE(m_messages.size(), 0);
    QCOMPARE(row(1).at(1), u"Next"_s);
    QCOMPARE(row(0).at(0), u"http://www.youtube.com/watch?v=dup"_s); // not replaced: only one row per address
}

void TestJobListCommands::textsComeFromTheLanguagePack()
{
    const QString pack = m_environment->rootFolder() + u"pack.ini"_s;
    QFile file(pack);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writes a language file whose keys sMex1 and sMex11 supply the ready status and the
    // invalid-address message.
    file.write("[Language]\nsMex1=Bereit...\nsMex11=Ung\xc3\xbcltige Adresse.\n");
    file.close();
    // Setting the file takes effect for the next texts shown, with no new window.
    m_environment->texts().setLanguageFile(pack);

    paste(u"nonsense"_s);
    // "nonsense" is refused before any fetch, so the message is already there without waiting.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].text, u"Ung\u00fcltige Adresse."_s);

    m_service.addWatchPage(u"pack"_s, "Lied");
    paste(u"http://www.youtube.com/watch?v=pack"_s);
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 1, eventWaitMs);
    QCOMPARE(row(0).at(2), u"Bereit..."_s);
}

void TestJobListCommands::removeAndClear()
{
    MainWindow& window = form();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString& name : { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s })
        jobs().appendJob(u"http://www.youtube.com/watch?v="_s + name, name);

    QTreeView* list = control<QTreeView>(&window, u"Lv"_s);
    // A header that takes no clicks and no edit triggers leave the list unsortable and read-only.
    QVERIFY(!list->header()->sectionsClickable());
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    const auto cellCentre
        = [list, this](int rowIndex, int column) { return list->visualRect(jobs().index(rowIndex, column)).center(); };
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cellCentre(0, 1));
    QVERIFY(list->viewport()->findChildren<QLineEdit*>().isEmpty()); // no editor opened
    // Rows 1 and 3, the second picked with Ctrl held: whole rows, both kept.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(3, 2));
    // Selection covers whole rows: two rows give 2 times ColumnCount selected indexes.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 2 * JobListModel::ColumnCount);
    QTest::mouseClick(control<QPushButton>(&window, u"btnRemove"_s), Qt::LeftButton);
    QCOMPARE(jobs().rowCount(), 3);
    // Rows "b" and "d" are gone; the others keep their order.
    QCOMPARE(QStringList({ row(0).at(1), row(1).at(1), row(2).at(1) }), QStringList({ u"a"_s, u"c"_s, u"e"_s }));

    list->clearSelection();
    // Remove with nothing selected leaves all three rows.
    QTest::mouseClick(control<QPushButton>(&window, u"btnRemove"_s), Qt::LeftButton);
    QCOMPARE(jobs().rowCount(), 3);

    QTest::mouseClick(control<QPushButton>(&window, u"btnClearAll"_s), Qt::LeftButton);
    QCOMPARE(jobs().rowCount(), 0);
    // Clear must leave updates enabled, or the emptied list would stop repainting.
    QVERIFY(list->updatesEnabled());
    QCOMPARE(m_messages.size(), 0);
}

void TestJobListCommands::windowStaysUsableWhileAPageLoads()
{
    MainWindow& window = form();
    m_windows->addressIntake().setPageFetchLimits({ .stallLimit = 30s }); // the page takes longer than the tests' usual limit
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    jobs().appendJob(u"http://www.youtube.com/watch?v=old"_s, u"Old"_s);
    control<QTreeView>(&window, u"Lv"_s)->selectAll();
    const QUrl slow = m_service.addWatchPage(u"slow"_s, "Slow Song");
    // This route replaces the undelayed one just added, so the page answers after 1500 ms.
    m_service.addRoute(slow, FakeRoute::page(FakeVideoService::watchPageHtml("Slow Song - YouTube")).delayedBy(1500));
    // Connected before the paste, so the request signal cannot be missed.
    QSignalSpy requested(&m_service, &FakeVideoService::requestReceived);

    paste(slow.toString());
    // Waiting for the request makes sure the fetch is under way before the event loop is probed.
    QVERIFY(requested.wait(5000));
    QVERIFY(!control<QPushButton>(&window, u"btnAddFiles"_s)->isEnabled());

    // The event loop runs: a timer fires, the list repaints and another command works.
    QTimer tick;
    tick.setSingleShot(true);
    QSignalSpy ticked(&tick, &QTimer::timeout);
    // A single-shot 20 ms timer firing proves the event loop still runs while the page loads.
    tick.start(20);
    QVERIFY(ticked.wait(1000));
    PaintCounter counter;
    control<QTreeView>(&window, u"Lv"_s)->viewport()->installEventFilter(&counter);
    control<QTreeView>(&window, u"Lv"_s)->viewport()->update();
    // Asking the viewport to update must lead to at least one paint within a second.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 1000);
    QTest::mouseClick(control<QPushButton>(&window, u"btnRemove"_s), Qt::LeftButton);
    // Remove still works mid-fetch and deletes the selected old row.
    QCOMPARE(jobs().rowCount(), 0);
    QVERIFY(!control<QPushButton>(&window, u"btnAddFiles"_s)->isEnabled()); // the page is still on its way

    // The slow page's row arrives after its 1500 ms delay and re-enables the add button.
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 1, 5000);
    QCOMPARE(row(0).at(1), u"Slow Song"_s);
    QVERIFY(control<QPushButton>(&window, u"btnAddFiles"_s)->isEnabled());
}

void TestJobListCommands::runStartedDuringAFetchKeepsPasteDisabled()
{
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=during"_s),
        FakeRoute::page(FakeVideoService::watchPageHtml("During - YouTube")).delayedBy(100));
    // The row the run will hang on is listed before the paste, so the run has something to start
    // on.
    jobs().appendJob(u"http://www.youtube.com/watch?v=hangs"_s, u"Hangs"_s);
    paste(u"http://www.youtube.com/watch?v=during"_s);
    // A batch run starts meanwhile and disables the list commands.
    startRunThatHangs(u"http://www.youtube.com/watch?v=hangs"_s);
    QVERIFY(!control<QPushButton>(&form(), u"btnRemove"_s)->isEnabled());
    QVERIFY(!control<QPushButton>(&form(), u"btnClearAll"_s)->isEnabled());
    // The fetched row is still added while the run holds the list.
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 2, eventWaitMs);
    QCOMPARE(row(1).at(1), u"During"_s);
    // The add button stays disabled once the fetch ends, because the run is still active.
    QVERIFY(!control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    // Once the run is over, adding is offered again.
    stopRun();
    QVERIFY(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
}

void TestJobListCommands::closingTheWindowDuringAFetch()
{
    // The route never answers, so the fetch is still pending when the windows are destroyed.
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=closing"_s), FakeRoute::stall());
    QSignalSpy requested(&m_service, &FakeVideoService::requestReceived);
    paste(u"http://www.youtube.com/watch?v=closing"_s);
    QVERIFY(requested.wait(5000));
    // Destroys the windows, with the address intake and its pending fetch, while the request is
    // unanswered.
    m_windows.reset();
    QTest::qWait(500); // beyond the stall limit: an answer to the gone window would show now
    QCOMPARE(m_messages.size(), 0);
}

void TestJobListCommands::severalAddressesAtOnce()
{
    // The first page answers last: the rows still come in the clipboard's order. Its delay must
    // stay far inside the stall limit on a slow (sanitized, loaded) build, or the row is dropped.
    m_windows->addressIntake().setPageFetchLimits({ .stallLimit = 5s });
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=one"_s),
        FakeRoute::page(FakeVideoService::watchPageHtml("One - YouTube")).delayedBy(150));
    m_service.addWatchPage(u"two"_s, "Two");
    m_service.addWatchPage(u"three"_s, "Three");
    jobs().appendJob(u"http://www.youtube.com/watch?v=listed"_s, u"Listed"_s);

    paste(u"http://www.youtube.com/watch?v=one\r\nnot-an-address, www.youtube.com/watch?v=two\t"
          "http://www.youtube.com/watch?v=listed http://www.youtube.com/watch?v=three\n"_s);
    QVERIFY(!control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled(), eventWaitMs);
    // The listed row plus one, two and three, in clipboard order, even though "one" answers last.
    QCOMPARE(jobs().rowCount(), 4);
    QCOMPARE(row(1), QStringList({ u"http://www.youtube.com/watch?v=one"_s, u"One"_s, u"Ready..."_s }));
    QCOMPARE(row(2), QStringList({ u"http://www.youtube.com/watch?v=two"_s, u"Two"_s, u"Ready..."_s }));
    QCOMPARE(row(3), QStringList({ u"http://www.youtube.com/watch?v=three"_s, u"Three"_s, u"Ready..."_s }));
    // One fetch per new address, none for the listed one; one warning naming the bad piece.
    QCOMPARE(pageRequests().size(), 3);
    QCOMPARE(m_messages.size(), 1);
    // The warning is the invalid-address text, a blank line, then the refused piece.
    QCOMPARE(m_messages[0].text, notValid + u"\n\nnot-an-address"_s);

    // Pages out of reach are told once for the whole list, after the good ones are added.
    m_messages.clear();
    // Empty 200 bodies make both pages fail, while "four" between them succeeds.
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=gone1"_s), FakeRoute::status(200));
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=gone2"_s), FakeRoute::status(200));
    m_service.addWatchPage(u"four"_s, "Four");
    paste(u"http://www.youtube.com/watch?v=gone1,http://www.youtube.com/watch?v=four,"
          "http://www.youtube.com/watch?v=gone2"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 1, eventWaitMs);
    QCOMPARE(m_messages[0].text, noConnection);
    // The good address is still added: five rows, the last titled "Four".
    QCOMPARE(jobs().rowCount(), 5);
    QCOMPARE(row(4).at(1), u"Four"_s);
}

void TestJobListCommands::droppedLinksAndText_data()
{
    QTest::addColumn<bool>("asLinks");
    QTest::newRow("links (text/uri-list)") << true;
    QTest::newRow("text (text/plain)") << false;
}

void TestJobListCommands::droppedLinksAndText()
{
    QFETCH(bool, asLinks);
    m_service.addWatchPage(u"left"_s, "Left");
    m_service.addWatchPage(u"right"_s, "Right");
    const QList<QUrl> links { QUrl(u"http://www.youtube.com/watch?v=left"_s),
        QUrl(u"http://www.youtube.com/watch?v=right"_s) };
    QMimeData data;
    // The same two addresses arrive either as text/uri-list links or as one text/plain string with
    // a line break.
    if (asLinks)
        data.setUrls(links);
    else
        data.setText(links[0].toString() + u"\n"_s + links[1].toString());

    QWidget* list = control<QTreeView>(&form(), u"Lv"_s)->viewport();
    const QPoint centre = list->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter);
    QVERIFY(enter.isAccepted());
    // The list offers every action but takes only Copy.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(centre), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 2, eventWaitMs);
    QCOMPARE(row(0).mid(0, 2), QStringList({ links[0].toString(), u"Left"_s }));
    QCOMPARE(row(1).mid(0, 2), QStringList({ links[1].toString(), u"Right"_s }));
    QCOMPARE(m_messages.size(), 0);
}

void TestJobListCommands::dropsAreRefusedWhileAdding()
{
    m_service.addRoute(QUrl(u"http://www.youtube.com/watch?v=slowly"_s),
        FakeRoute::page(FakeVideoService::watchPageHtml("Slowly - YouTube")).delayedBy(150));
    paste(u"http://www.youtube.com/watch?v=slowly"_s);
    QMimeData data;
    data.setUrls({ QUrl(u"http://www.youtube.com/watch?v=other"_s) });
    QWidget* list = control<QTreeView>(&form(), u"Lv"_s)->viewport();
    QDragEnterEvent enter(list->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter);
    // A drag is refused while a fetch is under way.
    QVERIFY(!enter.isAccepted());
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 1, eventWaitMs);
    // Only the pasted page was requested; the refused drop fetched nothing.
    QCOMPARE(pageRequests().size(), 1);
}

void TestJobListCommands::pasteAndDeleteKeysOverTheList()
{
    MainWindow& window = form();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTreeView* list = control<QTreeView>(&window, u"Lv"_s);
    list->setFocus();
    m_service.addWatchPage(u"keyed"_s, "Keyed");
    QGuiApplication::clipboard()->setText(u"http://www.youtube.com/watch?v=keyed"_s);
    // Ctrl+V over the focused list adds the clipboard address as the paste button does.
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(jobs().rowCount(), 1, eventWaitMs);
    QCOMPARE(row(0).at(1), u"Keyed"_s);

    jobs().appendJob(u"http://www.youtube.com/watch?v=other"_s, u"Other"_s);
    list->setCurrentIndex(jobs().index(0, 0));
    // Delete removes the current row, "Keyed", leaving "Other".
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(jobs().rowCount(), 1);
    QCOMPARE(row(0).at(1), u"Other"_s);
    // Not while a run holds the list: Delete does what the disabled Remove button would.
    startRunThatHangs(u"http://www.youtube.com/watch?v=other"_s);
    QVERIFY(!control<QPushButton>(&window, u"btnRemove"_s)->isEnabled());
    list->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), eventWaitMs);
    list->setCurrentIndex(jobs().index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    // The row stays while the run holds the list.
    QCOMPARE(jobs().rowCount(), 1);
    stopRun();
    // The same key works again once the run is over.
    list->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), eventWaitMs);
    list->setCurrentIndex(jobs().index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(jobs().rowCount(), 0);
}

QTEST_MAIN(TestJobListCommands)
#include "tst_joblistcommands.moc"
