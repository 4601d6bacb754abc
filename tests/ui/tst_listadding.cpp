// Playlist and channel addresses pasted into the real main window: the list is read by a
// resolver stand-in that prints what yt-dlp 2023.03.04 (and youtube-dl) print for
// "--flat-playlist -J", the questions are answered through the message box seam, and pages for
// single videos come from the fake video service through http_proxy.

#include "app/appwindows.h"
#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "tools/childprocesses.h"
#include "tools/fakelistresolver.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "window/controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The channel test pastes the bare channel address, while the resolver's answer for channels is
// registered under this /videos address.
const QString playlist = u"https://www.youtube.com/playlist?list=PLroadtrip_1"_s;
const QString channel = u"https://www.youtube.com/@SomeArtist/videos"_s;

// A video id of the service's form (eleven characters): the prefix, padded, and the number.
QString entryId(const QString& prefix, int number)
{
    // leftJustified pads but does not cut, so prefixes of up to seven characters give
    // eleven-character ids. For example, ("chan_", 12) gives "chan___0012". Because "page" and
    // "page_" pad to the same seven characters, they produce the same ids.
    return prefix.leftJustified(7, u'_') + QString::number(number).rightJustified(4, u'0');
}

// Entries are numbered from 1 and titled "Song N", with an empty third field.
QList<FakeListEntry> numberedEntries(int count, const QString& prefix)
{
    QList<FakeListEntry> entries;
    for (int index = 1; index <= count; ++index)
        entries.append({ entryId(prefix, index), u"Song %1"_s.arg(index), {} });
    return entries;
}

QString watch(const QString& id)
{
    return u"https://www.youtube.com/watch?v="_s + id;
}

} // namespace

class TestListAdding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void playlistAddsItsVideosInListOrder_data();
    void playlistAddsItsVideosInListOrder();
    void channelVideosAreNoAlbum();
    void listedVideosAlreadyThereAreSkipped();
    void videoPageWithAList_data();
    void videoPageWithAList();
    void longListIsAddedOnlyWhenConfirmed_data();
    void longListIsAddedOnlyWhenConfirmed();
    void stopOrEscapeEndsTheReading_data();
    void stopOrEscapeEndsTheReading();
    void listThatCannotBeReadIsNamed_data();
    void listThatCannotBeReadIsNamed();

private:
    MainWindow& form() const { return *m_windows->mainWindow(); }
    JobListModel& jobs() const { return m_windows->jobs(); }
    QProgressBar* progressBar() const { return control<QProgressBar>(&form(), u"ProgressBar1"_s); }
    QPushButton* stopButton() const { return control<QPushButton>(&form(), u"btnStop"_s); }
    void paste(const QString& clipboardText);
    // Pastes and waits until the window takes addresses again.
    void pasteAndWait(const QString& clipboardText);
    QStringList titles() const;
    int watchPageRequests() const;

    // The video service lives for the whole run. Environment, resolver and windows are rebuilt for
    // each test, so no test sees another's job list or stored settings.
    FakeVideoService m_service;
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<FakeListResolver> m_resolver;
    std::unique_ptr<AppWindows> m_windows;
    QList<ShownMessage> m_messages;
    QList<ShownQuestion> m_questions;
    // What the progress bar said when each question was asked.
    QStringList m_barTexts;
    // The index of the button the question answerer returns: 0 is the first button.
    int m_answer = 0;
};

void TestListAdding::initTestCase()
{
    QVERIFY(m_service.start());
    // Single-video page fetches are routed through the fake service as a proxy.
    m_service.useAsSystemProxy();
    setMessageBoxRecorder([this](const ShownMessage& message) { m_messages.append(message); });
    // Questions are recorded and answered with m_answer instead of being shown. The bar's format
    // is kept only while its text is visible; otherwise an empty string is recorded, which lets a
    // test tell the two apart.
    setQuestionAnswerer([this](const ShownQuestion& question) {
        m_questions.append(question);
        m_barTexts.append(progressBar()->isTextVisible() ? progressBar()->format() : QString());
        return m_answer;
    });
}

void TestListAdding::init()
{
    // The resolver is built over the new environment's folders, and the windows over its services,
    // so this order is needed.
    m_environment = std::make_unique<TestEnvironment>();
    m_resolver = std::make_unique<FakeListResolver>(m_environment->programFolder(), m_environment->rootFolder());
    m_windows = std::make_unique<AppWindows>(m_environment->services());
    // The short stall limit keeps page fetches in these tests from waiting long on a silent
    // server.
    m_windows->addressIntake().setPageFetchLimits({ .stallLimit = 300ms });
    form().show();
    m_messages.clear();
    m_questions.clear();
    m_barTexts.clear();
    m_answer = 0;
    m_service.clearRequests();
}

void TestListAdding::cleanup()
{
    // Teardown runs in reverse order of creation, so the windows go before the resolver and
    // environment they were built over.
    m_windows.reset();
    m_resolver.reset();
    m_environment.reset();
}

void TestListAdding::cleanupTestCase()
{
    // The hooks capture this, so they are cleared before the test object goes away.
    setMessageBoxRecorder(nullptr);
    setQuestionAnswerer(nullptr);
}

void TestListAdding::paste(const QString& clipboardText)
{
    QGuiApplication::clipboard()->setText(clipboardText);
    QTest::mouseClick(control<QPushButton>(&form(), u"btnAddFiles"_s), Qt::LeftButton);
}

void TestListAdding::pasteAndWait(const QString& clipboardText)
{
    paste(clipboardText);
    // The Add button stays disabled while a list is read, so its return marks the end of the
    // intake.
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled(), 20000);
}

QStringList TestListAdding::titles() const
{
    QStringList shown;
    for (int row = 0; row < jobs().rowCount(); ++row)
        shown.append(jobs().job(row).title);
    return shown;
}

int TestListAdding::watchPageRequests() const
{
    int pages = 0;
    // Only single-video page fetches have /watch in their path; listings read through the resolver
    // make no such request.
    for (const FakeRequest& request : m_service.requests())
        pages += request.hostAndPath().contains(u"/watch") ? 1 : 0;
    return pages;
}

void TestListAdding::playlistAddsItsVideosInListOrder_data()
{
    // In the second row the listing has no playlist_index or playlist_title, so positions must
    // come from each entry's place in the list.
    QTest::addColumn<bool>("numbered");
    QTest::newRow("yt-dlp: playlist_index and playlist_title") << true;
    QTest::newRow("youtube-dl: place in the list") << false;
}

// One insert in list order, the listing's titles, no page fetched per video; private and deleted
// entries are counted in the one message that also names the refused piece of the paste.
void TestListAdding::playlistAddsItsVideosInListOrder()
{
    QFETCH(bool, numbered);
    // The second and fourth entries are the private and deleted ones, one marked by availability
    // and one only by its title.
    QList<FakeListEntry> entries { { u"aaaaaaaaaa1"_s, u"Intro"_s, u"public"_s },
        { u"aaaaaaaaaa2"_s, u"[Private video]"_s, u"private"_s }, { u"aaaaaaaaaa3"_s, u"Highway"_s, {} },
        { u"aaaaaaaaaa4"_s, u"[Deleted video]"_s, {} }, { u"aaaaaaaaaa5"_s, u"Sunset"_s, u"public"_s } };
    m_resolver->answer(playlist, flatListAnswer(u"PLroadtrip_1"_s, u"Road Trip"_s, entries, numbered));
    QSignalSpy inserted(&jobs(), &JobListModel::rowsInserted);

    // The address is pasted without a scheme and followed by a line that is not an address.
    pasteAndWait(u"youtube.com/playlist?list=PLroadtrip_1\nnot an address"_s);
    QCOMPARE(titles(), QStringList({ u"Intro"_s, u"Highway"_s, u"Sunset"_s }));
    // All three rows arrive in one insert.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(jobs().job(0).url, watch(u"aaaaaaaaaa1"_s));
    QCOMPARE(jobs().job(1).listTitle, u"Road Trip"_s);
    // Positions count the skipped entries: Highway was third in the list and Sunset fifth.
    QCOMPARE(jobs().job(1).listPosition, 3);
    QCOMPARE(jobs().job(2).listPosition, 5);
    QCOMPARE(jobs().job(2).statusText, u"Ready..."_s);
    QCOMPARE(watchPageRequests(), 0);
    const QStringList arguments = m_resolver->arguments();
    QVERIFY(arguments.contains(u"--flat-playlist"_s) && arguments.contains(u"-J"_s));
    // The resolver is given the full https address, even though the paste had no scheme.
    QCOMPARE(arguments.constLast(), playlist);
    QCOMPARE(m_messages.size(), 1);
    // The refused text appears word by word, one word per line, and the skipped count follows in
    // the same message.
    QCOMPARE(m_messages.constFirst().text,
        u"The URL format is not valid.\n\nnot\nan\naddress\n\nPrivate or deleted videos skipped: 2"_s);
    QVERIFY(m_questions.isEmpty());
}

void TestListAdding::channelVideosAreNoAlbum()
{
    m_resolver->answer(channel, flatListAnswer(u"UCuAXFkgsw1L7xaCfnd5JJOw"_s, u"Some Artist - Videos"_s,
                                    numberedEntries(3, u"chan_"_s)));
    pasteAndWait(u"https://www.youtube.com/@SomeArtist"_s);
    QCOMPARE(titles(), QStringList({ u"Song 1"_s, u"Song 2"_s, u"Song 3"_s }));
    QCOMPARE(jobs().job(0).listTitle, QString());
    // Videos from a channel have no list title, and position 0.
    QCOMPARE(jobs().job(2).listPosition, 0);
}

void TestListAdding::listedVideosAlreadyThereAreSkipped()
{
    QList<FakeListEntry> entries = numberedEntries(3, u"dupe"_s);
    entries.append(entries.at(0)); // a list may hold a video twice
    m_resolver->answer(playlist, flatListAnswer(u"PLroadtrip_1"_s, u"Road Trip"_s, entries));
    // The existing row has an upper-case host and holds the second entry's id, so matching must
    // ignore the host's case.
    jobs().appendJob(u"https://WWW.YOUTUBE.COM/watch?v="_s + entryId(u"dupe"_s, 2), u"Already here"_s);
    pasteAndWait(playlist);
    // The second entry is dropped because it is already present, and the repeated first entry is
    // dropped as well. Song 3 keeps its list position of 3.
    QCOMPARE(titles(), QStringList({ u"Already here"_s, u"Song 1"_s, u"Song 3"_s }));
    QCOMPARE(jobs().job(2).listPosition, 3);
    QVERIFY(m_messages.isEmpty());
}

void TestListAdding::videoPageWithAList_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expectedTitles");
    QTest::newRow("Add all 3") << 0 << QStringList({ u"Song 1"_s, u"Song 2"_s, u"Song 3"_s });
    // Answer 1 keeps only the pasted video, whose title comes from its page fetched through the
    // proxy.
    QTest::newRow("Only this video (and Escape)") << 1 << QStringList { u"The Page Itself"_s };
}

void TestListAdding::videoPageWithAList()
{
    QFETCH(int, answer);
    QFETCH(QStringList, expectedTitles);
    m_resolver->answer(playlist, flatListAnswer(u"PLroadtrip_1"_s, u"Road Trip"_s, numberedEntries(3, u"page_"_s)));
    // entryId("page", 2) equals the id of the second "page_" entry, so the pasted video is itself
    // in the list.
    const QString pasted = u"http://www.youtube.com/watch?v=%1&list=PLroadtrip_1"_s.arg(entryId(u"page"_s, 2));
    m_service.addRoute(QUrl(pasted), FakeRoute::page(FakeVideoService::watchPageHtml("The Page Itself - YouTube")));
    m_answer = answer;

    pasteAndWait(pasted);
    QCOMPARE(m_questions.size(), 1);
    const ShownQuestion& question = m_questions.constFirst();
    QCOMPARE(question.text, u"This video is part of a playlist (3 videos). Add the whole playlist?"_s);
    QCOMPARE(question.buttons, QStringList({ u"Add all 3"_s, u"Only this video"_s }));
    // Escape maps to "Only this video", which the second data row covers as well.
    QCOMPARE(question.escapeButton, 1);
    QCOMPARE(titles(), expectedTitles);
    QCOMPARE(watchPageRequests(), answer == 0 ? 0 : 1);
}

void TestListAdding::longListIsAddedOnlyWhenConfirmed_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expectedQuestion");
    QTest::addColumn<QString>("expectedBar");
    QTest::addColumn<int>("answer");
    // The count is formatted with the default locale, as the question and the bar text are
    // expected to show it.
    const QString count = QLocale().toString(201);
    const QString playlistQuestion = u"This playlist has %1 videos. Add them all?"_s.arg(count);
    const QString channelQuestion = u"This channel has %1 videos. Add them all?"_s.arg(count);
    const QString playlistBar = u"Reading playlist... %1 videos"_s.arg(count);
    const QString channelBar = u"Reading channel... %1 videos"_s.arg(count);
    QTest::newRow("playlist, Add all") << playlist << playlistQuestion << playlistBar << 0;
    QTest::newRow("playlist, Cancel") << playlist << playlistQuestion << playlistBar << 1;
    QTest::newRow("channel, Add all") << channel << channelQuestion << channelBar << 0;
}

void TestListAdding::longListIsAddedOnlyWhenConfirmed()
{
    QFETCH(QString, address);
    QFETCH(QString, expectedQuestion);
    QFETCH(QString, expectedBar);
    QFETCH(int, answer);
    m_resolver->answer(address, flatListAnswer(u"PLlong"_s, u"Long"_s, numberedEntries(201, u"long_"_s)));
    m_answer = answer;
    QSignalSpy inserted(&jobs(), &JobListModel::rowsInserted);

    pasteAndWait(address);
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.constFirst().text, expectedQuestion);
    QCOMPARE(m_questions.constFirst().buttons, QStringList({ u"Add all"_s, u"Cancel"_s }));
    QCOMPARE(m_questions.constFirst().escapeButton, 1);
    // Exactly one bar text is recorded, so the count was on the bar while the question was asked.
    QCOMPARE(m_barTexts, QStringList { expectedBar });
    QCOMPARE(jobs().rowCount(), answer == 0 ? 201 : 0);
    QCOMPARE(inserted.size(), answer == 0 ? 1 : 0);
    // Whether the answer added or cancelled, the reading state is cleared afterwards.
    QVERIFY(!progressBar()->isTextVisible());
    QVERIFY(!stopButton()->isEnabled());
}

void TestListAdding::stopOrEscapeEndsTheReading_data()
{
    // The button or key that ends it; Clear also ends what was being added.
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop") << u"btnStop"_s;
    // An empty name means the Escape key is pressed instead of a button.
    QTest::newRow("Escape") << QString();
    QTest::newRow("Clear") << u"btnClearAll"_s;
}

void TestListAdding::stopOrEscapeEndsTheReading()
{
    QFETCH(QString, how);
    // The resolver sleeps, so the reading stays open long enough to be ended.
    m_resolver->run(playlist, "sleep 30");
    paste(playlist);
    // A process id above zero shows that the resolver has started.
    QTRY_VERIFY_WITH_TIMEOUT(m_resolver->processId() > 0, eventWaitMs);
    QCOMPARE(progressBar()->format(), u"Reading playlist..."_s);
    QVERIFY(progressBar()->isTextVisible());
    QVERIFY(stopButton()->isEnabled());
    QVERIFY(!control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled());

    if (how.isEmpty())
        QTest::keyClick(&form(), Qt::Key_Escape);
    else
        QTest::mouseClick(control<QPushButton>(&form(), how), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(&form(), u"btnAddFiles"_s)->isEnabled(), eventWaitMs);
    // Ending the reading must also end the resolver's process group, not just re-enable the
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(m_resolver->processId()), eventWaitMs);
    QCOMPARE(jobs().rowCount(), 0);
    QVERIFY(!stopButton()->isEnabled());
    QVERIFY(!progressBar()->isTextVisible());
    // Ending a reading by hand shows no message.
    QVERIFY(m_messages.isEmpty());
}

void TestListAdding::listThatCannotBeReadIsNamed_data()
{
    QTest::addColumn<QString>("errorLine");
    QTest::addColumn<QString>("expectedMessage");
    // The error lines are yt-dlp's. The message must name the list by the address that was pasted.
    QTest::newRow("does not exist") << u"ERROR: [youtube:tab] PLroadtrip_1: YouTube said: The playlist does not exist."_s
                                    << u"The list %1 does not exist."_s.arg(playlist);
    QTest::newRow("private") << u"ERROR: [youtube:tab] PLroadtrip_1: This playlist is private"_s
                             << u"The list %1 is private."_s.arg(playlist);
}

void TestListAdding::listThatCannotBeReadIsNamed()
{
    QFETCH(QString, errorLine);
    QFETCH(QString, expectedMessage);
    // The resolver fails for this address and prints the given error line.
    m_resolver->fail(playlist, errorLine);
    pasteAndWait(playlist);
    QCOMPARE(jobs().rowCount(), 0);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.constFirst().text, expectedMessage);
}

QTEST_MAIN(TestListAdding)
#include "tst_listadding.moc"
