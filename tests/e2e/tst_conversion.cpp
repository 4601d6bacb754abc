// The whole road of a video through the real main window: the address pasted from the
// clipboard, the title fetched from the fake video service (reached as the real service through
// the HTTP proxy), the fake resolver pointing at media on the service, the download, the real
// ffmpeg, and the audio file checked with ffprobe.

#include "core/joblist/joblistmodel.h"
#include "core/network/httpgettext.h"
#include "environment/eventwait.h"
#include "environment/leftbehind.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "media/servedclips.h"
#include "window/windowundertest.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// CPU time used so far, in milliseconds.
struct CpuTimes {
    qint64 program = 0; // every thread of this process
    qint64 windowThread = 0; // the thread the windows and the run live on
    qint64 tools = 0; // the resolver and the transcoder, once ended

    static CpuTimes now()
    {
        const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
        rusage self {};
        rusage children {};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        timespec thread {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
        return { ms(self.ru_utime) + ms(self.ru_stime), qint64(thread.tv_sec) * 1000 + thread.tv_nsec / 1000000,
            ms(children.ru_utime) + ms(children.ru_stime) };
    }
};

} // namespace

class TestConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyFormat_data();
    void everyFormat();
    void windowStaysResponsiveWhileTheToolsWork();
    void titleAndAddressTags_data();
    void titleAndAddressTags();

private:
    // Pastes the page's address and waits for its row.
    void paste(const QUrl& page);
    void convertToTheEnd(int timeoutMs);

    FakeVideoService m_service;
    QTemporaryDir m_media;
    ServedClips m_clips;
    std::unique_ptr<WindowUnderTest> m_window;
    MainWindow* m_form = nullptr;
};

void TestConversion::initTestCase()
{
    QVERIFY(m_service.start());
    m_service.useAsSystemProxy();
    m_clips = serveToneClips(
        m_service, m_media.path(), QUrl(QStringLiteral("http://media.googlevideo.example/videoplayback/")), 180);
    QVERIFY(!m_clips.shortClip.isEmpty());
}

void TestConversion::init()
{
    m_window = std::make_unique<WindowUnderTest>();
    m_form = &m_window->form;
}

void TestConversion::cleanup()
{
    QCOMPARE(LeftBehind(m_window->tempBase), QString());
    m_window.reset();
}

void TestConversion::paste(const QUrl& page)
{
    const int rows = m_window->jobs.rowCount();
    QGuiApplication::clipboard()->setText(page.toString());
    QTest::mouseClick(control<QPushButton>(m_form, u"btnAddFiles"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->jobs.rowCount(), rows + 1, eventWaitMs);
}

void TestConversion::convertToTheEnd(int timeoutMs)
{
    QTest::mouseClick(control<QPushButton>(m_form, u"btnConvert"_s), Qt::LeftButton);
    QVERIFY(m_window->batchRun.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->batchRun.isActive(), timeoutMs);
    QVERIFY(control<QPushButton>(m_form, u"btnConvert"_s)->isEnabled());
}

void TestConversion::everyFormat_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("codec");

    QTest::newRow("MP3") << 0 << QStringLiteral("mp3") << QStringLiteral("mp3");
    QTest::newRow("MP2") << 1 << QStringLiteral("mp2") << QStringLiteral("mp2");
    QTest::newRow("WAV") << 2 << QStringLiteral("wav") << QStringLiteral("pcm_s16le");
    QTest::newRow("WMA") << 3 << QStringLiteral("wma") << QStringLiteral("wmav2");
    QTest::newRow("OGG") << 4 << QStringLiteral("ogg") << QStringLiteral("vorbis");
    QTest::newRow("FLAC") << 5 << QStringLiteral("flac") << QStringLiteral("flac");
    QTest::newRow("AC3") << 6 << QStringLiteral("ac3") << QStringLiteral("ac3");
    QTest::newRow("AAC") << 7 << QStringLiteral("aac") << QStringLiteral("aac");
}

void TestConversion::everyFormat()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, extension);
    QFETCH(QString, codec);

    const QUrl page = m_service.addWatchPage(QStringLiteral("tone%1").arg(formatIndex), "Tone &amp; Echo");
    m_window->resolver.answer(page, m_clips.shortClip);
    paste(page);
    QCOMPARE(m_window->jobs.job(0).title, QStringLiteral("Tone amp Echo"));
    control<QComboBox>(m_form, u"cbAudioCodec"_s)->setCurrentIndex(formatIndex);

    convertToTheEnd(30000);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Completed!"));
    const QString output
        = control<QLineEdit>(m_form, u"edOutputDir"_s)->text() + QStringLiteral("Tone amp Echo.") + extension;
    QCOMPARE(QDir(control<QLineEdit>(m_form, u"edOutputDir"_s)->text()).entryList(QDir::Files),
        QStringList { QFileInfo(output).fileName() });
    const QJsonObject stream = probeAudioStream(output);
    QCOMPARE(stream.value(u"codec_name").toString(), codec);
    QCOMPARE(stream.value(u"sample_rate").toString(), QStringLiteral("48000"));
    QCOMPARE(stream.value(u"channels").toInt(), 2);
    // The media came through the proxy, with the program's agent.
    const FakeRequest media = m_service.requests().constLast();
    QCOMPARE(media.url.host(), QStringLiteral("media.googlevideo.example"));
    QVERIFY(media.viaProxy);
    QCOMPARE(media.header("User-Agent"), browserUserAgent());
}

// The window thread only reacts to the tools: it keeps serving the window (a 10 ms timer is
// never held up for long) and uses little CPU while ffmpeg works. The figures are reported.
void TestConversion::windowStaysResponsiveWhileTheToolsWork()
{
    const QUrl page = m_service.addWatchPage(QStringLiteral("long"), "Three Minutes");
    m_window->resolver.answer(page, m_clips.longClip);
    paste(page);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer wall;
    const CpuTimes before = CpuTimes::now();
    wall.start();
    sinceTick.start();
    ticker.start();
    convertToTheEnd(120000);
    ticker.stop();
    const CpuTimes after = CpuTimes::now();

    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Completed!"));
    qInfo("run of %lld ms: program %lld ms CPU (window thread %lld ms), tools %lld ms CPU; longest gap between 10 ms "
          "ticks %lld ms",
        static_cast<long long>(wall.elapsed()), static_cast<long long>(after.program - before.program),
        static_cast<long long>(after.windowThread - before.windowThread),
        static_cast<long long>(after.tools - before.tools), static_cast<long long>(longestGap));
    // Generous: a window thread that waited on a tool would stall for the tool's whole run.
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
}

void TestConversion::titleAndAddressTags_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<bool>("tagged");

    QTest::newRow("MP3 (ID3)") << 0 << true;
    QTest::newRow("WAV (INFO)") << 2 << true;
    QTest::newRow("WMA (ASF)") << 3 << true;
    QTest::newRow("OGG (Vorbis comments)") << 4 << true;
    QTest::newRow("FLAC (Vorbis comments)") << 5 << true;
    // Raw streams have no place for tags: left as they are.
    QTest::newRow("AC3") << 6 << false;
    QTest::newRow("AAC (ADTS)") << 7 << false;
}

// The row's title, split at its dash into artist and song, and the page address end up in the
// file, every character intact: accents, quotes, an apostrophe and an emoji.
void TestConversion::titleAndAddressTags()
{
    QFETCH(int, formatIndex);
    QFETCH(bool, tagged);

    const QString title = u"Caf\u00e9 \"Live\" \u2013 l'\u00e9t\u00e9 \U0001F3B5 & more"_s;
    const QUrl page = m_service.addWatchPage(QStringLiteral("tags%1").arg(formatIndex), "Tags");
    m_window->resolver.answer(page, m_clips.shortClip);
    m_window->jobs.appendJob(page.toString(), title);
    control<QComboBox>(m_form, u"cbAudioCodec"_s)->setCurrentIndex(formatIndex);
    // The user works in another window meanwhile: the end of the run is told as a notice.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isActiveWindow(), eventWaitMs);

    convertToTheEnd(30000);
    QCOMPARE(m_window->jobs.job(0).statusText, QStringLiteral("Completed!"));
    const QDir folder(control<QLineEdit>(m_form, u"edOutputDir"_s)->text());
    const QStringList outputs = folder.entryList(QDir::Files);
    QCOMPARE(outputs.size(), 1);
    const QJsonObject tags = probeTags(folder.filePath(outputs.constFirst()));
    if (tagged) {
        QCOMPARE(tags.value(u"title").toString(), u"l'\u00e9t\u00e9 \U0001F3B5 & more"_s);
        QCOMPARE(tags.value(u"artist").toString(), u"Caf\u00e9 \"Live\""_s);
        QCOMPARE(tags.value(u"comment").toString(), page.toString());
    } else {
        QVERIFY2(!tags.contains(u"title"), QJsonDocument(tags).toJson().constData());
    }
    const QList<DesktopNotice>& notices = m_window->env.notifier().notices;
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0].body, u"Files made: 1\nFailed: 0"_s);
}

QTEST_MAIN(TestConversion)
#include "tst_conversion.moc"
