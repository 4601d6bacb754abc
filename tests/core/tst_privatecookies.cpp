// The user's cookies file reaches the resolver only as a private copy made for the run: yt-dlp
// saves its cookie jar back into the file it is given, which would rewrite the user's own (its
// comments and "#HttpOnly_" marks dropped, and two runs at once cutting it short). A file that
// cannot be a cookies export (a FIFO, a folder, a file of many megabytes) is refused at once with
// a plain message instead of stalling the run, for videos and lists alike.

#include "core/resolve/mediaresolver.h"
#include "core/resolve/playlistlister.h"
#include "environment/testenvironment.h"
#include "media/sparsefile.h"
#include "tools/childprocesses.h"
#include "tools/toolscripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray userJar = "# Netscape HTTP Cookie File\n"
                           "# This file was exported by the user's browser.\n\n"
                           "#HttpOnly_.youtube.com\tTRUE\t/\tTRUE\t1999999999\tLOGIN_INFO\tsecret\n"
                           ".youtube.com\tTRUE\t/\tTRUE\t1999999999\tPREF\tf6=40000000\n";

const QString video = u"https://www.youtube.com/watch?v=aaaaaaaaaa1"_s;
const ListAddress playlist { ListKind::Playlist, u"https://www.youtube.com/playlist?list=PLtest"_s, {} };

// What one run gave: whether it succeeded, and its message (a page's error line or a listing's
// message).
struct Outcome {
    bool ended = false;
    bool ok = false;
    QString message;
    ResolverError error = ResolverError::Other;
};

} // namespace

class TestPrivateCookies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void userFileStaysAsItWas_data();
    void userFileStaysAsItWas();
    void unusableFileIsRefusedAtOnce_data();
    void unusableFileIsRefusedAtOnce();

private:
    // A stand-in for yt-dlp that notes where its cookie jar is and what it read there, then
    // saves the jar back into that file as yt-dlp does (without the comment lines) and answers.
    void installResolver();
    QByteArray noted(const QString& what) const;
    // One run for a video page (the media resolver) or for a list (the playlist lister), waited
    // for as long as it may take on a busy machine, far below the resolver's own time limits.
    Outcome runOnce(bool listing, const CookieSource& cookies);

    std::unique_ptr<TestEnvironment> m_env;
    QString m_resolver;
};

void TestPrivateCookies::init()
{
    m_env = std::make_unique<TestEnvironment>();
    installResolver();
}

void TestPrivateCookies::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(liveChildProcesses(), QList<qint64>(), 30000);
    m_env.reset();
}

void TestPrivateCookies::installResolver()
{
    const QByteArray notes = shellQuoted(m_env->rootFolder() + u"noted-"_s);
    m_resolver = installToolScript(m_env->programFolder() + u"ytdl/yt-dlp"_s,
        "if [ \"$1\" = --version ]; then echo 2023.03.04; exit 0; fi\n"
        "echo started > "
            + notes
            + "started\n"
              "jar=; previous=; last=\n"
              "for argument; do [ \"$previous\" = --cookies ] && jar=$argument; previous=$argument; "
              "last=$argument; done\n"
              "printf '%s' \"$jar\" > "
            + notes
            + "jar-path\n"
              "if [ -n \"$jar\" ]; then\n"
              "  cat -- \"$jar\" > "
            + notes
            + "jar-read\n"
              "  grep -v '^#' -- \"$jar\" > \"$jar.saved\"; cat -- \"$jar.saved\" > \"$jar\"; rm -f -- \"$jar.saved\"\n"
              "fi\n"
              "case \" $* \" in\n"
              "*' --flat-playlist '*) printf '%s\\n' '{\"title\": \"List\", \"entries\": [{\"id\": \"aaaaaaaaaa1\", "
              "\"title\": \"One\"}]}' ;;\n"
              "*) printf '{\"url\": \"http://127.0.0.1:9/a.m4a\", \"original_url\": \"%s\"}\\n' \"$last\" ;;\n"
              "esac\n");
    QVERIFY(!m_resolver.isEmpty());
}

QByteArray TestPrivateCookies::noted(const QString& what) const
{
    QFile file(m_env->rootFolder() + u"noted-"_s + what);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Outcome TestPrivateCookies::runOnce(bool listing, const CookieSource& cookies)
{
    const ResolverSetup setup { .resolverPath = m_resolver, .cookies = cookies };
    Outcome outcome;
    if (listing) {
        PlaylistLister lister(setup);
        QSignalSpy finished(&lister, &PlaylistLister::finished);
        lister.start(playlist);
        outcome.ended = finished.wait(30000);
        if (outcome.ended) {
            const auto result = finished.at(0).at(0).value<PlaylistListing>();
            outcome.ok = result.ok();
            outcome.message = result.message;
        }
        return outcome;
    }
    const QString workingFolder = m_env->rootFolder() + u"work"_s;
    QDir().mkpath(workingFolder);
    MediaResolver resolver(setup, workingFolder);
    QSignalSpy resolved(&resolver, &MediaResolver::resolved);
    QSignalSpy finished(&resolver, &MediaResolver::finished);
    resolver.start({ video });
    outcome.ended = finished.wait(30000) && resolved.count() == 1;
    if (outcome.ended) {
        const auto media = resolved.at(0).at(1).value<ResolvedMedia>();
        outcome.ok = media.ok;
        outcome.message = media.errorLine;
        outcome.error = media.error;
    }
    return outcome;
}

void TestPrivateCookies::userFileStaysAsItWas_data()
{
    QTest::addColumn<bool>("listing");
    QTest::newRow("videos") << false;
    QTest::newRow("a list") << true;
}

// The resolver reads what the user's file holds, from a file of its own that is gone once the
// run has ended; the user's file is left byte for byte as it was.
void TestPrivateCookies::userFileStaysAsItWas()
{
    QFETCH(bool, listing);
    const QString userFile = m_env->rootFolder() + u"exported/cookies.txt"_s;
    QVERIFY(QDir().mkpath(QFileInfo(userFile).path()));
    {
        QFile file(userFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(userJar), userJar.size());
    }
    const Outcome outcome = runOnce(listing, { CookieSource::Kind::File, {}, userFile });
    QVERIFY(outcome.ended);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));

    QFile file(userFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), userJar);
    const QString given = QString::fromUtf8(noted(u"jar-path"_s));
    QVERIFY(!given.isEmpty());
    QVERIFY2(QFileInfo(given).canonicalFilePath() != QFileInfo(userFile).canonicalFilePath(), qPrintable(given));
    QCOMPARE(noted(u"jar-read"_s), userJar);
    QVERIFY2(!QFileInfo::exists(given), qPrintable(given));
    QVERIFY(!QFileInfo::exists(QFileInfo(given).path()));
}

void TestPrivateCookies::unusableFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("listing");
    QTest::addColumn<QString>("messageHolds");
    for (const bool listing : { false, true }) {
        const char* const what = listing ? "a list" : "videos";
        QTest::addRow("FIFO, %s", what) << u"fifo"_s << listing << u"cookies.txt is not a regular file"_s;
        QTest::addRow("folder, %s", what) << u"folder"_s << listing << u"cookies.txt is not a regular file"_s;
        QTest::addRow("16 MiB and a byte, %s", what)
            << u"large"_s << listing << u"cookies.txt is larger than 16 MiB"_s;
        QTest::addRow("missing, %s", what) << u"missing"_s << listing << u"cookies.txt could not be found"_s;
    }
}

// Nothing is started for such a file: the run ends at once with a message that names the file as
// "cookies.txt", never by its path.
void TestPrivateCookies::unusableFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(bool, listing);
    QFETCH(QString, messageHolds);
    const QString userFile = m_env->rootFolder() + u"exported/cookies.txt"_s;
    QVERIFY(QDir().mkpath(QFileInfo(userFile).path()));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(userFile).constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(userFile));
    else if (kind == u"large")
        QVERIFY(writeSparseFile(userFile, qint64(16) * 1024 * 1024 + 1, "\n"));

    const Outcome outcome = runOnce(listing, { CookieSource::Kind::File, {}, userFile });
    QVERIFY2(outcome.ended, "the run stalled");
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.contains(messageHolds), qPrintable(outcome.message));
    QVERIFY2(!outcome.message.contains(m_env->rootFolder()), qPrintable(outcome.message));
    if (!listing)
        QCOMPARE(outcome.error, ResolverError::CookiesMissing);
    QCOMPARE(noted(u"started"_s), QByteArray());
    QCOMPARE(QFileInfo::exists(userFile), kind != u"missing");
}

QTEST_GUILESS_MAIN(TestPrivateCookies)
#include "tst_privatecookies.moc"
