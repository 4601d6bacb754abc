/*
 * Tests MediaResolver, which runs a resolver program on page addresses, emits one resolved signal
 * per page with a ResolvedMedia, and then emits finished. Most tests install a shell script as
 * yt-dlp or youtube-dl in the program's ytdl folder. The script answers --version, records its
 * arguments, working folder and process id in noted-* files under the test root, and then runs a
 * given body. noted() reads those files back, resolveAll() runs a whole batch and rejects
 * duplicate answers or extra finished signals, and resolve() narrows that to one page. The last
 * three tests run the real yt-dlp against the fake video service.
 */
#include "core/resolve/mediaresolver.h"
#include "core/tools/toollookup.h"
#include "environment/eventwait.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "media/mediaclips.h"
#include "tools/childprocesses.h"
#include "tools/toolscripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Headers = QList<QPair<QByteArray, QByteArray>>;

// init gives each test its own TestEnvironment. cleanup waits until every child process is gone
// before the environment is dropped.
class TestMediaResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readsTheAnswer_data();
    void readsTheAnswer();
    void passesThePageAsOneArgument_data();
    void passesThePageAsOneArgument();
    void optionsFollowTheResolverVersion_data();
    void optionsFollowTheResolverVersion();
    void endsAHangingResolver_data();
    void endsAHangingResolver();
    void missingResolver();
    void oneRunAnswersForSeveralPages();
    void answersKeepToTheirPages_data();
    void answersKeepToTheirPages();
    void brokenRunLeavesThePagesAfterUnanswered_data();
    void brokenRunLeavesThePagesAfterUnanswered();
    void realYtDlpResolvesADirectMediaAddress();
    void realYtDlpReportsAFailure();
    void realYtDlpKeepsAFailingPageApart();

private:
    // A fake resolver beside the program that reports version when asked for it, otherwise notes
    // its arguments (NUL-separated), its working folder and its process id, then runs body.
    QString installFakeResolver(const QString& name, const QByteArray& body, const QByteArray& version = "2023.03.04");
    // Gives an empty string when the file is missing, which the pid polling in
    // endsAHangingResolver relies on.
    QString noted(const QString& what) const;
    // Starts a resolution and waits for its one result.
    ResolvedMedia resolve(MediaResolver& resolver, const QString& page);
    // Starts a resolution of several pages and waits for the answers; empty when a page was
    // answered twice or the run did not end once.
    QMap<QString, ResolvedMedia> resolveAll(MediaResolver& resolver, const QStringList& pages);

    std::unique_ptr<TestEnvironment> m_env;
};

void TestMediaResolver::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestMediaResolver::cleanup()
{
    // Polls for up to eventWaitMs, so any resolver process a test started must end before the next
    // test begins.
    QTRY_COMPARE_WITH_TIMEOUT(liveChildProcesses(), QList<qint64>(), eventWaitMs);
    m_env.reset();
}

QString TestMediaResolver::installFakeResolver(const QString& name, const QByteArray& body, const QByteArray& version)
{
    // Shell-quoted because the root path is pasted into the script text.
    const QByteArray notes = shellQuoted(m_env->rootFolder() + QStringLiteral("noted-"));
    // printf '%s\0' writes each argument followed by a NUL byte. Arguments with spaces, quotes or
    // newlines can then be split back exactly, and $$ is the shell's own process id.
    installToolScript(m_env->programFolder() + QStringLiteral("ytdl/") + name,
        "if [ \"$1\" = --version ]; then echo " + version
            + "; exit 0; fi\n"
              "printf '%s\\0' \"$@\" > "
            + notes + "args\npwd > " + notes + "cwd\necho $$ > " + notes + "pid\n" + body);
    // The script is installed where findResolver looks, so the path returned is the fake one.
    // passesThePageAsOneArgument checks its file name.
    return findResolver(m_env->services().paths);
}

QString TestMediaResolver::noted(const QString& what) const
{
    QFile file(m_env->rootFolder() + QStringLiteral("noted-") + what);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

ResolvedMedia TestMediaResolver::resolve(MediaResolver& resolver, const QString& page)
{
    const QMap<QString, ResolvedMedia> results = resolveAll(resolver, { page });
    // The "(no answer for the page)" default starts with '(', which missingResolver uses to tell a
    // real error line from this placeholder.
    return results.value(page, { false, {}, {}, QStringLiteral("(no answer for the page)") });
}

QMap<QString, ResolvedMedia> TestMediaResolver::resolveAll(MediaResolver& resolver, const QStringList& pages)
{
    // Both spies exist before start(), so no early signal is lost.
    QSignalSpy resolved(&resolver, &MediaResolver::resolved);
    QSignalSpy finished(&resolver, &MediaResolver::finished);
    resolver.start(pages);
    // An empty map on timeout makes resolve() return its placeholder.
    if (!finished.wait(60000))
        return {};
    // The extra 100 ms lets a late resolved or a second finished arrive, so the checks below can
    // catch it.
    QTest::qWait(100);
    QMap<QString, ResolvedMedia> results;
    // Checked per answer: a page answered twice, or more than one finished, empties the whole
    // result.
    for (const QList<QVariant>& answer : std::as_const(resolved)) {
        const QString page = answer.at(0).toString();
        // Exactly one answer per page, and all of them before the end.
        if (results.contains(page) || finished.count() != 1)
            return {};
        // Reads the ResolvedMedia carried at index 1 of the resolved signal.
        results.insert(page, answer.at(1).value<ResolvedMedia>());
    }
    return results;
}

void TestMediaResolver::readsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("errorLine");

    // With the default version, a plain-text line printed by the script is taken as the address.
    const QString media = QStringLiteral("http://127.0.0.1:9/videoplayback?id=1&mime=audio%2Fmp4");
    const QByteArray printMedia = "printf '%s\\n' " + shellQuoted(media) + '\n';
    QTest::newRow("plain address") << printMedia << true << media << Headers() << QString();
    QTest::newRow("warnings on the error stream do not spoil it")
        << "echo 'WARNING: [youtube] falling back' >&2\n" + printMedia + "echo 'WARNING: late' >&2" << true << media
        << Headers() << QString();
    // The header list is expected with Accept before User-Agent, the reverse of the order in the
    // printed JSON.
    QTest::newRow("address with headers")
        << QByteArray("printf '%s\\n' '{\"url\": \"https://media.example/a.m4a?x=1\", \"http_headers\": "
                      "{\"User-Agent\": \"Mozilla/5.0 (X11)\", \"Accept\": \"*/*\"}}'")
        << true << QStringLiteral("https://media.example/a.m4a?x=1")
        << Headers { { "Accept", "*/*" }, { "User-Agent", "Mozilla/5.0 (X11)" } } << QString();
    // The last line that starts with ERROR wins, even when other lines follow it on the error
    // stream.
    QTest::newRow("failure keeps the last ERROR line") << QByteArray(
        "echo 'WARNING: first' >&2\necho 'ERROR: [youtube] abc: Video unavailable' >&2\necho 'see the FAQ' >&2\nexit 1")
                                                       << false << QString() << Headers()
                                                       << QStringLiteral("ERROR: [youtube] abc: Video unavailable");
    // A printed address does not count when the run exits with 1.
    QTest::newRow("address but failed") << printMedia + "echo 'ERROR: interrupted' >&2\nexit 1" << false << QString()
                                        << Headers() << QStringLiteral("ERROR: interrupted");
    // Without any ERROR line, the last line of the error stream becomes the error line.
    QTest::newRow("failure without ERROR line keeps the last line")
        << QByteArray("echo 'Traceback (most recent call last):' >&2\necho 'KeyError: 1' >&2\nexit 1") << false
        << QString() << Headers() << QStringLiteral("KeyError: 1");
    // Output that is neither an address nor usable JSON fails with an empty error line.
    QTest::newRow("garbage") << QByteArray("echo 'this is no address'") << false << QString() << Headers() << QString();
    QTest::newRow("binary garbage") << QByteArray("printf '\\001\\377\\376{\\n'") << false << QString() << Headers()
                                    << QString();
    // Two addresses for one page are refused rather than one of them being picked.
    QTest::newRow("two addresses") << printMedia + printMedia << false << QString() << Headers() << QString();
    // Only http and https addresses are accepted.
    QTest::newRow("not http") << QByteArray("echo 'file:///etc/passwd'") << false << QString() << Headers()
                              << QString();
    // A url field that is not a string counts as no address.
    QTest::newRow("JSON without an address")
        << QByteArray("echo '{\"url\": 5}'") << false << QString() << Headers() << QString();
    // A clean exit with no output still fails the page.
    QTest::newRow("nothing") << QByteArray("exit 0") << false << QString() << Headers() << QString();
    // A line break inside a header would add headers (or a request) of the resolver's own.
    QTest::newRow("headers with line breaks refused")
        << QByteArray("printf '%s\\n' '{\"url\": \"https://media.example/a.m4a\", \"http_headers\": "
                      "{\"Accept\": \"*/*\", \"X-A\": \"1\\r\\nX-Injected: 1\", \"X-B\\nX-C\": \"2\"}}'")
        << true << QStringLiteral("https://media.example/a.m4a") << Headers { { "Accept", "*/*" } } << QString();
    // A real answer is a few kilobytes; 8 MiB on one line is ended, not read into memory.
    QTest::newRow("endless answer ended")
        << QByteArray("head -c 8388608 /dev/zero | tr '\\0' x\nsleep 30") << false << QString() << Headers()
        << QStringLiteral("The resolver's answer was longer than 1048576 bytes");
    // Nor are endless short lines, on either stream: a run prints at most 4 MiB per page.
    QTest::newRow("endless short lines ended") << QByteArray("yes y") << false << QString() << Headers()
                                               << QStringLiteral("The resolver printed more than 4194304 bytes");
    // The same 4194304-byte cap applies to the error stream.
    QTest::newRow("endless warnings ended") << QByteArray("yes WARNING: again >&2") << false << QString() << Headers()
                                            << QStringLiteral("The resolver printed more than 4194304 bytes");
}

void TestMediaResolver::readsTheAnswer()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    QFETCH(Headers, headers);
    QFETCH(QString, errorLine);
    // The second argument is the working folder the resolver is started in.
    MediaResolver resolver({ .resolverPath = installFakeResolver(QStringLiteral("yt-dlp"), script) }, m_env->programFolder());
    const ResolvedMedia result = resolve(resolver, QStringLiteral("http://www.youtube.com/watch?v=abc"));
    // The error line is compared first, so a failing row shows the resolver's reason.
    QCOMPARE(result.errorLine, errorLine);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.address, address);
    QCOMPARE(result.headers, headers);
}

void TestMediaResolver::passesThePageAsOneArgument_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("options");
    // These are the options for the default version 2023.03.04 given by installFakeResolver, the
    // same list as the old branch in optionsFollowTheResolverVersion.
    const QStringList ytDlp { QStringLiteral("-f"), QStringLiteral("ba/b"), QStringLiteral("--print"),
        QStringLiteral("%(.{url,http_headers,original_url,track,artist,artists,creator,album,track_number,release_year,release_date,upload_date,channel,uploader,thumbnail,thumbnails})j"), QStringLiteral("--ignore-errors"),
        QStringLiteral("--no-playlist"), QStringLiteral("--") };
    const QStringList youtubeDl { QStringLiteral("-g"), QStringLiteral("-f"), QStringLiteral("bestaudio/best"),
        QStringLiteral("--no-playlist"), QStringLiteral("--") };
    const QString marker = QStringLiteral("MARKER");
    QTest::newRow("plain") << QStringLiteral("yt-dlp") << QStringLiteral("http://www.youtube.com/watch?v=abc") << ytDlp;
    QTest::newRow("command separators and substitutions")
        << QStringLiteral("yt-dlp")
        << QStringLiteral(
               "http://www.youtube.com/watch?v=a&b=1;touch MARKER|touch MARKER `touch MARKER` $(touch MARKER)")
        << ytDlp;
    QTest::newRow("quotes and spaces") << QStringLiteral(
        "yt-dlp") << QStringLiteral("http://www.youtube.com/watch?v=\"a\" 'b' c\" & touch MARKER & \"")
                                       << ytDlp;
    QTest::newRow("looks like an option") << QStringLiteral("yt-dlp") << QStringLiteral("--exec=touch MARKER") << ytDlp;
    QTest::newRow("youtube-dl") << QStringLiteral("youtube-dl")
                                << QStringLiteral("http://www.youtube.com/watch?v=a&touch MARKER") << youtubeDl;
}

void TestMediaResolver::passesThePageAsOneArgument()
{
    QFETCH(QString, tool);
    QFETCH(QString, page);
    QFETCH(QStringList, options);
    const QString marker = m_env->rootFolder() + QStringLiteral("ran");
    // MARKER becomes an absolute path under the root. If any part of the page were run by a shell,
    // that file would appear, and the last check looks for it.
    page.replace(QStringLiteral("MARKER"), marker);
    const QString workingFolder = m_env->rootFolder() + QStringLiteral("work");
    QVERIFY(QDir().mkpath(workingFolder));
    // The body prints nothing, so resolution fails. Only the recorded arguments and folder matter
    // here.
    const QString program = installFakeResolver(tool, "exit 0");
    // The tool's file name is what chooses between the yt-dlp and youtube-dl option lists.
    QCOMPARE(QFileInfo(program).fileName(), tool);

    MediaResolver resolver({ .resolverPath = program }, workingFolder);
    QCOMPARE(resolve(resolver, page).ok, false);
    // The trailing NUL leaves an empty last part, which SkipEmptyParts drops. The page must come
    // whole, as the one argument after "--".
    QCOMPARE(noted(QStringLiteral("args")).split(QChar(0), Qt::SkipEmptyParts), options + QStringList { page });
    QCOMPARE(noted(QStringLiteral("cwd")).trimmed(), workingFolder);
    QVERIFY(!QFileInfo::exists(marker));
}

using Runtimes = QList<QPair<QString, QByteArray>>; // where (relative to the test root), what it reports

void TestMediaResolver::optionsFollowTheResolverVersion_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<Runtimes>("runtimes");
    QTest::addColumn<QString>("runtimeOption"); // path relative to the test root; empty: none
    QTest::addColumn<bool>("modern");

    // Runtimes are ignored when the version gets the old options.
    QTest::newRow("Debian's 2023.03.04 gets only what it knows")
        << QByteArray("2023.03.04") << Runtimes { { QStringLiteral("bin/deno"), "deno 2.5.0 (stable)" } } << QString()
        << false;
    // 2025.11.11 still gets the old list, while 2026.10.26 gets the modern one.
    QTest::newRow("2025.11.11 is still old") << QByteArray("2025.11.11") << Runtimes() << QString() << false;
    QTest::newRow("2026.10.26 without a runtime") << QByteArray("2026.10.26") << Runtimes() << QString() << true;
    // Deno 2.2.0 is found but too old to be passed, while 2.3.1 is.
    QTest::newRow("deno 2.2.0 is not passed")
        << QByteArray("2026.10.26") << Runtimes { { QStringLiteral("bin/deno"), "deno 2.2.0 (stable, release)" } }
        << QString() << true;
    QTest::newRow("deno 2.3.1 on the path")
        << QByteArray("2026.10.26") << Runtimes { { QStringLiteral("bin/deno"), "deno 2.3.1 (stable, release)" } }
        << QStringLiteral("deno:bin/deno") << true;
    // Deno 1.46.0 is skipped, and node v22.11.0 is used. A version with a fourth part still counts
    // as 2026.10.26.
    QTest::newRow("node 18 is skipped for node 22 in order")
        << QByteArray("2026.10.26.232412")
        << Runtimes { { QStringLiteral("bin/deno"), "deno 1.46.0" }, { QStringLiteral("bin/node"), "v22.11.0" } }
        << QStringLiteral("node:bin/node") << true;
    QTest::newRow("old node, no runtime")
        << QByteArray("2026.10.26") << Runtimes { { QStringLiteral("bin/node"), "v18.19.0" } } << QString() << true;
    // The tools folder is searched before PATH, so its deno 2.4.0 wins over 2.5.0 in bin.
    QTest::newRow("the tools folder's deno comes first")
        << QByteArray("2026.10.26")
        << Runtimes { { QStringLiteral("tools/deno"), "deno 2.4.0" }, { QStringLiteral("bin/deno"), "deno 2.5.0" } }
        << QStringLiteral("deno:tools/deno") << true;
}

void TestMediaResolver::optionsFollowTheResolverVersion()
{
    QFETCH(QByteArray, version);
    QFETCH(Runtimes, runtimes);
    QFETCH(QString, runtimeOption);
    QFETCH(bool, modern);
    const QString root = m_env->rootFolder();
    // Each runtime is a script that only echoes its version text.
    for (const auto& runtime : runtimes)
        QVERIFY(!installToolScript(root + runtime.first, "echo " + shellQuoted(QString::fromUtf8(runtime.second)))
                     .isEmpty());
    const QByteArray oldPath = qgetenv("PATH");
    // root/bin is put first on PATH so the bin runtimes are found. The guard restores PATH on any
    // exit, including a failed QVERIFY.
    qputenv("PATH", (root + QStringLiteral("bin:")).toUtf8() + oldPath);
    const auto restorePath = qScopeGuard([oldPath] { qputenv("PATH", oldPath); });

    // The options set a tools folder and a cache folder, and the test root doubles as the working
    // folder.
    MediaResolver resolver({ .resolverPath = installFakeResolver(QStringLiteral("yt-dlp"), "exit 0", version),
                               .toolsFolder = root + QStringLiteral("tools/"),
                               .cacheFolder = root + QStringLiteral("cache/yt-dlp") },
        root);
    const QString page = QStringLiteral("http://www.youtube.com/watch?v=abc");
    // The body prints nothing, so the run fails. Only the arguments are checked.
    QCOMPARE(resolve(resolver, page).ok, false);

    QStringList expected;
    if (modern) {
        expected << QStringLiteral("--ignore-config") << QStringLiteral("--no-update") << QStringLiteral("--cache-dir")
                 << root + QStringLiteral("cache/yt-dlp") << QStringLiteral("--encoding") << QStringLiteral("utf-8");
        if (!runtimeOption.isEmpty()) {
            // "deno:bin/deno" becomes "deno:" followed by the cleaned absolute path of root +
            // "bin/deno".
            const qsizetype colon = runtimeOption.indexOf(u':');
            expected << QStringLiteral("--no-js-runtimes") << QStringLiteral("--js-runtimes")
                     << runtimeOption.left(colon + 1) + QDir::cleanPath(root + runtimeOption.mid(colon + 1));
        }
        expected << QStringLiteral("-f")
                 << QStringLiteral("ba[protocol^=http][protocol!*=dash]/b[protocol^=http][protocol!*=dash]")
                 << QStringLiteral("--print") << QStringLiteral("%(.{url,http_headers,available_at,original_url,track,artist,artists,creator,album,track_number,release_year,release_date,upload_date,channel,uploader,thumbnail,thumbnails})j")
                 << QStringLiteral("--ignore-errors");
    } else {
        expected << QStringLiteral("-f") << QStringLiteral("ba/b") << QStringLiteral("--print")
                 << QStringLiteral("%(.{url,http_headers,original_url,track,artist,artists,creator,album,track_number,release_year,release_date,upload_date,channel,uploader,thumbnail,thumbnails})j") << QStringLiteral("--ignore-errors");
    }
    // Every version ends with the same tail: --no-playlist, the separator and the page.
    expected << QStringLiteral("--no-playlist") << QStringLiteral("--") << page;
    QCOMPARE(noted(QStringLiteral("args")).split(QChar(0), Qt::SkipEmptyParts), expected);
}

void TestMediaResolver::endsAHangingResolver_data()
{
    QTest::addColumn<bool>("byStop");
    QTest::newRow("stop") << true;
    QTest::newRow("time limit") << false;
}

void TestMediaResolver::endsAHangingResolver()
{
    QFETCH(bool, byStop);
    // The script prints one warning and then sleeps 30 s, so it is still running when stopped or
    // timed out.
    MediaResolver resolver({ .resolverPath = installFakeResolver(QStringLiteral("yt-dlp"),
                               "echo 'WARNING: waiting' >&2\nsleep 30\necho http://127.0.0.1:9/late.m4a") },
        m_env->programFolder());
    // Only the time-limit row gets the 500 ms limit. The stop row has to end the run itself.
    if (!byStop)
        resolver.setTimeLimit(500);
    QSignalSpy resolved(&resolver, &MediaResolver::resolved);
    QSignalSpy finished(&resolver, &MediaResolver::finished);
    resolver.start({ QStringLiteral("http://www.youtube.com/watch?v=abc") });
    // The script writes its pid before the body runs, so it is running once the file has content.
    QTRY_VERIFY_WITH_TIMEOUT(!noted(QStringLiteral("pid")).isEmpty(), eventWaitMs);
    const qint64 pid = noted(QStringLiteral("pid")).trimmed().toLongLong();
    // The process group must be alive before the run is ended, or the final check would prove
    // nothing.
    QVERIFY(processGroupAlive(pid));
    if (byStop)
        resolver.stop();

    QVERIFY(finished.wait(5000));
    QCOMPARE(resolved.count(), 1);
    const auto result = resolved.at(0).at(1).value<ResolvedMedia>();
    QCOMPARE(result.ok, false);
    QCOMPARE(result.address, QString());
    // With no ERROR line, the warning is the last line on the error stream.
    QCOMPARE(result.errorLine, QStringLiteral("WARNING: waiting"));
    // runBrokeDown is set for the time limit but not for stop().
    QCOMPARE(result.runBrokeDown, !byStop);
    // Ending the run must also end the sleeping child in the script's process group.
    QTRY_VERIFY_WITH_TIMEOUT(!processGroupAlive(pid), eventWaitMs);
    QVERIFY(!resolver.isRunning());
    // A second finished would show up within this wait.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
}

void TestMediaResolver::missingResolver()
{
    // No script is installed at this path, so the program cannot be started.
    MediaResolver resolver({ .resolverPath = m_env->programFolder() + QStringLiteral("ytdl/yt-dlp") }, m_env->programFolder());
    const ResolvedMedia result = resolve(resolver, QStringLiteral("http://www.youtube.com/watch?v=abc"));
    QCOMPARE(result.ok, false);
    // The error line must describe the start failure, not be resolveAll's placeholder, which
    // starts with '('.
    QVERIFY2(!result.errorLine.isEmpty() && !result.errorLine.startsWith(u'('), qPrintable(result.errorLine));
}

// Answers come in any order and name their page; the pages that got none fail, each with the
// error line that names its video.
void TestMediaResolver::oneRunAnswersForSeveralPages()
{
    const QString first = QStringLiteral("http://www.youtube.com/watch?v=first");
    const QString broken = QStringLiteral("http://www.youtube.com/watch?v=broken");
    const QString gone = QStringLiteral("http://www.youtube.com/watch?v=gone");
    const QString last = QStringLiteral("http://www.youtube.com/watch?v=last");
    // Answers are printed for last before first. The ERROR lines name the broken and gone pages
    // only by their video ids.
    const QByteArray script = "printf '%s\\n' '{\"url\": \"http://127.0.0.1:9/last.m4a\", \"original_url\": \""
        + last.toUtf8()
        + "\"}'\n"
          "echo 'ERROR: [youtube] broken: Sign in to confirm your age' >&2\n"
          "printf '%s\\n' '{\"url\": \"http://127.0.0.1:9/first.m4a\", \"original_url\": \""
        + first.toUtf8()
        + "\"}'\n"
          "echo 'ERROR: [youtube] gone: Video unavailable' >&2\nexit 1";
    MediaResolver resolver({ .resolverPath = installFakeResolver(QStringLiteral("yt-dlp"), script) }, m_env->programFolder());
    const QMap<QString, ResolvedMedia> results = resolveAll(resolver, { first, broken, gone, last });
    QCOMPARE(results.size(), 4);
    QCOMPARE(results.value(first).address, QStringLiteral("http://127.0.0.1:9/first.m4a"));
    QCOMPARE(results.value(last).address, QStringLiteral("http://127.0.0.1:9/last.m4a"));
    QVERIFY(results.value(first).ok && results.value(last).ok);
    QCOMPARE(results.value(broken).ok, false);
    QCOMPARE(results.value(broken).errorLine, QStringLiteral("ERROR: [youtube] broken: Sign in to confirm your age"));
    QCOMPARE(results.value(gone).errorLine, QStringLiteral("ERROR: [youtube] gone: Video unavailable"));
    // mid(7) skips the seven old-version options (-f, ba/b, --print, the format, --ignore-errors,
    // --no-playlist, --). All four pages follow in the order given.
    QCOMPARE(noted(QStringLiteral("args")).split(QChar(0), Qt::SkipEmptyParts).mid(7),
        QStringList({ first, broken, gone, last }));
}

void TestMediaResolver::answersKeepToTheirPages_data()
{
    QTest::addColumn<QStringList>("answerOrder"); // the ids answered, in the order printed
    QTest::addColumn<QStringList>("failing"); // the ids that get no answer
    const QStringList ids { QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3"), QStringLiteral("v4"),
        QStringLiteral("v5"), QStringLiteral("v6") };
    QTest::newRow("a page in the middle fails") << QStringList({ QStringLiteral("v1"), QStringLiteral("v2"),
        QStringLiteral("v4"), QStringLiteral("v5"), QStringLiteral("v6") }) << QStringList { QStringLiteral("v3") };
    QTest::newRow("the first page fails") << ids.mid(1) << QStringList { QStringLiteral("v1") };
    QTest::newRow("two pages fail, answers out of order")
        << QStringList({ QStringLiteral("v6"), QStringLiteral("v1"), QStringLiteral("v4"), QStringLiteral("v3") })
        << QStringList({ QStringLiteral("v2"), QStringLiteral("v5") });
    QTest::newRow("every page answered in order") << ids << QStringList();
}

// Whatever failed before it and in whatever order the answers come, every page is answered once,
// with the media its own answer named.
void TestMediaResolver::answersKeepToTheirPages()
{
    QFETCH(QStringList, answerOrder);
    QFETCH(QStringList, failing);
    const auto pageOf = [](const QString& id) { return QStringLiteral("http://www.youtube.com/watch?v=") + id; };
    const auto mediaOf = [](const QString& id) { return QStringLiteral("http://127.0.0.1:9/") + id + QStringLiteral(".m4a"); };
    // Each answer names its page through original_url, so the order of printing is free.
    QByteArray script;
    for (const QString& id : std::as_const(answerOrder)) {
        script += "printf '%s\\n' '{\"url\": \"" + mediaOf(id).toUtf8() + "\", \"original_url\": \""
            + pageOf(id).toUtf8() + "\"}'\n";
    }
    for (const QString& id : std::as_const(failing))
        script += "echo 'ERROR: [youtube] " + id.toUtf8() + ": Video unavailable' >&2\n";
    // The exit status is 1 whenever some page fails.
    script += failing.isEmpty() ? "exit 0" : "exit 1";
    QStringList pages;
    for (int number = 1; number <= 6; ++number)
        pages.append(pageOf(QStringLiteral("v%1").arg(number)));

    MediaResolver resolver({ .resolverPath = installFakeResolver(QStringLiteral("yt-dlp"), script) }, m_env->programFolder());
    const QMap<QString, ResolvedMedia> results = resolveAll(resolver, pages);
    // QMap keys are sorted, and v1 to v6 give sorted page addresses. Equality therefore means
    // every page was answered exactly once.
    QCOMPARE(results.keys(), pages);
    for (int number = 1; number <= 6; ++number) {
        const QString id = QStringLiteral("v%1").arg(number);
        const ResolvedMedia result = results.value(pageOf(id));
        // A page is ok exactly when its id is not among the failing ones.
        QCOMPARE(result.ok, !failing.contains(id));
        QCOMPARE(result.address, failing.contains(id) ? QString() : mediaOf(id));
        QCOMPARE(result.errorLine,
            failing.contains(id) ? QStringLiteral("ERROR: [youtube] %1: Video unavailable").arg(id) : QString());
    }
}

void TestMediaResolver::brokenRunLeavesThePagesAfterUnanswered_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("brokeDown");
    // The script kills itself after answering for the first page.
    QTest::newRow("crash") << QByteArray("kill -KILL $$") << true;
    // 30 s exceeds the 1000 ms limit set below.
    QTest::newRow("time limit") << QByteArray("sleep 30") << true;
    // Endless output exceeds the output cap.
    QTest::newRow("endless output") << QByteArray("yes y") << true;
    // Only an ERROR line naming the second page counts as that page's own failure, so runBrokeDown
    // stays false.
    QTest::newRow("the page's own failure")
        << QByteArray("echo 'ERROR: [youtube] second: Video unavailable' >&2\nexit 1") << false;
}

// The run answers for its first page, then ends as told: the second page failed on its own only
// when a line says so; otherwise it got no answer, which the run can try again.
void TestMediaResolver::brokenRunLeavesThePagesAfterUnanswered()
{
    QFETCH(QByteArray, end);
    QFETCH(bool, brokeDown);
    const QString first = QStringLiteral("http://www.youtube.com/watch?v=first");
    const QString second = QStringLiteral("http://www.youtube.com/watch?v=second");
    const QByteArray script = "printf '%s\\n' '{\"url\": \"http://127.0.0.1:9/first.m4a\", \"original_url\": \""
        + first.toUtf8() + "\"}'\n" + end;
    // The first page is always answered before the run ends.
    MediaResolver resolver({ .resolverPath = installFakeResolver(QStringLiteral("yt-dlp"), script) }, m_env->programFolder());
    resolver.setTimeLimit(1000);
    const QMap<QString, ResolvedMedia> results = resolveAll(resolver, { first, second });
    QCOMPARE(results.size(), 2);
    QVERIFY(results.value(first).ok);
    // An answer given before the breakdown is not marked as broken down.
    QVERIFY(!results.value(first).runBrokeDown);
    QVERIFY(!results.value(second).ok);
    // runBrokeDown marks a page that got no answer because the run ended, as opposed to one that
    // failed with its own line.
    QCOMPARE(results.value(second).runBrokeDown, brokeDown);
}

void TestMediaResolver::realYtDlpResolvesADirectMediaAddress()
{
    const QString clip = m_env->rootFolder() + QStringLiteral("clip.m4a");
    // A real AAC file is made so that yt-dlp can recognise the served address as media.
    QVERIFY(makeToneClip(clip, 2, { QStringLiteral("-c:a"), QStringLiteral("aac") }));
    FakeVideoService service;
    QVERIFY(service.start());
    const QUrl media = service.url(QStringLiteral("/media/clip.m4a"));
    service.addRoute(media, FakeRoute::file(clip, "audio/mp4"));
    // No fake is installed here, so findResolver must find the real yt-dlp.
    const QString ytDlp = findResolver(m_env->services().paths);
    QVERIFY2(QFileInfo(ytDlp).fileName() == u"yt-dlp", qPrintable(ytDlp));

    MediaResolver resolver({ .resolverPath = ytDlp }, m_env->programFolder());
    const ResolvedMedia result = resolve(resolver, media.toString());
    QCOMPARE(result.errorLine, QString());
    QVERIFY(result.ok);
    // A direct media address resolves to itself.
    QCOMPARE(result.address, media.toString());
    // yt-dlp supplies its own non-empty User-Agent among the headers.
    QVERIFY(std::any_of(result.headers.cbegin(), result.headers.cend(),
        [](const auto& header) { return header.first == "User-Agent" && !header.second.isEmpty(); }));
    // The real resolver must have contacted the service.
    QVERIFY(!service.requests().isEmpty());
}

void TestMediaResolver::realYtDlpReportsAFailure()
{
    FakeVideoService service;
    QVERIFY(service.start());
    MediaResolver resolver({ .resolverPath = findResolver(m_env->services().paths) }, m_env->programFolder());
    // No route is registered for this path, and the error line must carry the service's 404.
    const ResolvedMedia result = resolve(resolver, service.url(QStringLiteral("/media/gone.m4a")).toString());
    QCOMPARE(result.ok, false);
    QVERIFY2(result.errorLine.startsWith(u"ERROR:") && result.errorLine.contains(u"404"), qPrintable(result.errorLine));
}

// The real yt-dlp, given a good and a missing page in one run, answers for the first and keeps
// the second's error apart.
void TestMediaResolver::realYtDlpKeepsAFailingPageApart()
{
    const QString clip = m_env->rootFolder() + QStringLiteral("clip.m4a");
    QVERIFY(makeToneClip(clip, 2, { QStringLiteral("-c:a"), QStringLiteral("aac") }));
    FakeVideoService service;
    QVERIFY(service.start());
    const QString gone = service.url(QStringLiteral("/media/gone.m4a")).toString();
    const QString media = service.url(QStringLiteral("/media/clip.m4a")).toString();
    service.addRoute(QUrl(media), FakeRoute::file(clip, "audio/mp4"));

    MediaResolver resolver({ .resolverPath = findResolver(m_env->services().paths) }, m_env->programFolder());
    // The failing page comes first, so its error must not end the run before the second page is
    // answered.
    const QMap<QString, ResolvedMedia> results = resolveAll(resolver, { gone, media });
    QCOMPARE(results.size(), 2);
    QVERIFY(results.value(media).ok);
    QCOMPARE(results.value(media).address, media);
    QCOMPARE(results.value(gone).ok, false);
    QVERIFY2(results.value(gone).errorLine.contains(u"404"), qPrintable(results.value(gone).errorLine));
}

// Runs the tests under a QCoreApplication, which gives the event loop that signal spies and QTRY
// waits need.
QTEST_GUILESS_MAIN(TestMediaResolver)
#include "tst_mediaresolver.moc"
