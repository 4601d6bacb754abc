// The user's cookies: how the choice is stored and read back, which options they give the
// resolver for videos and for lists, and that no shown line carries them.

#include "core/resolve/playlistlister.h"
#include "core/settings/cookiesource.h"
#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"
#include "core/tools/resolvercookies.h"
#include "core/tools/resolverplan.h"
#include "environment/testenvironment.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(CookieSource)

namespace {

// Two choices reused across the tables: a browser by name with no file, and a file with no browser
// name.
const CookieSource firefox { CookieSource::Kind::Browser, u"firefox"_s, {} };
const CookieSource cookiesFile { CookieSource::Kind::File, {}, u"/home/ann/secret place/cookies.txt"_s };

// Options before "--".
QStringList optionsOf(const QStringList& arguments)
{
    // indexOf gives -1 when there is no "--", and mid(0, -1) then keeps the whole list, so
    // arguments without a separator are checked in full.
    return arguments.mid(0, arguments.indexOf(u"--"_s));
}

} // namespace

class TestResolverCookies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedChoiceReadsBack_data();
    void storedChoiceReadsBack();
    void resolverOptions_data();
    void resolverOptions();
    void shownLinesCarryNoCookies_data();
    void shownLinesCarryNoCookies();
};

void TestResolverCookies::storedChoiceReadsBack_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<CookieSource>("expected");
    QTest::newRow("nothing stored") << QString() << QString() << CookieSource {};
    QTest::newRow("none") << u"none"_s << QString() << CookieSource {};
    QTest::newRow("firefox") << u"firefox"_s << QString() << firefox;
    QTest::newRow("brave") << u"brave"_s << QString()
                           << CookieSource { CookieSource::Kind::Browser, u"brave"_s, {} };
    QTest::newRow("a file") << u"file"_s << cookiesFile.file << cookiesFile;
    // A file choice needs its path too; without one, the choice reads back as no cookies rather
    // than as a file source with an empty path.
    QTest::newRow("a file choice without a file") << u"file"_s << QString() << CookieSource {};
    // Written by a newer version that knows a browser this one does not.
    QTest::newRow("unknown browser") << u"netscape9"_s << QString() << CookieSource {};
    // Only names are accepted, so a stored number also reads as no cookies.
    QTest::newRow("an index, not a name") << u"1"_s << QString() << CookieSource {};
}

void TestResolverCookies::storedChoiceReadsBack()
{
    QFETCH(QString, choice);
    QFETCH(QString, file);
    QFETCH(CookieSource, expected);
    TestEnvironment env;
    // An empty column leaves that key unwritten, so the first row reads from settings that hold
    // neither key.
    if (!choice.isEmpty())
        env.settings().write(u"cbCookies"_s, choice);
    if (!file.isEmpty())
        env.settings().write(u"CookiesFile"_s, file);
    QCOMPARE(env.userSettings().cookieSource(), expected);
    // Write-back is checked only for rows that yield a set source, so the unknown, numeric and
    // pathless entries are read but never written.
    if (!expected.isSet())
        return;
    // Stored again as it was read: by name.
    env.userSettings().setCookieSource(expected);
    // For the file row this compares the stored word "file", not the path.
    QCOMPARE(env.settings().readText(u"cbCookies"_s), choice);
}

void TestResolverCookies::resolverOptions_data()
{
    QTest::addColumn<QString>("resolver");
    QTest::addColumn<CookieSource>("cookies");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("yt-dlp, no cookies") << u"/t/yt-dlp"_s << CookieSource {} << QStringList();
    QTest::newRow("yt-dlp, firefox") << u"/t/yt-dlp"_s << firefox
                                     << QStringList { u"--cookies-from-browser"_s, u"firefox"_s };
    QTest::newRow("yt-dlp, a file") << u"/t/yt-dlp"_s << cookiesFile
                                    << QStringList { u"--cookies"_s, cookiesFile.file };
    // youtube-dl reads no browser.
    QTest::newRow("youtube-dl, firefox") << u"/t/youtube-dl"_s << firefox << QStringList();
    QTest::newRow("youtube-dl, a file") << u"/t/youtube-dl"_s << cookiesFile
                                        << QStringList { u"--cookies"_s, cookiesFile.file };
}

// Videos and lists get the same options, before the addresses.
void TestResolverCookies::resolverOptions()
{
    QFETCH(QString, resolver);
    QFETCH(CookieSource, cookies);
    QFETCH(QStringList, expected);
    // Each row runs against two resolver release dates, so the cookie options must not depend on
    // which release is in use.
    for (const QDate release : { QDate(2023, 3, 4), QDate(2026, 1, 1) }) {
        const ResolverPlan plan { resolver, release, {} };
        // Both the video command and the playlist command are cut at "--", which leaves only their
        // options.
        for (const QStringList& options :
            { optionsOf(resolverPlanArguments(plan, {}, cookies, { u"https://www.youtube.com/watch?v=a"_s })),
                optionsOf(listingArguments(plan, {}, cookies, u"https://www.youtube.com/playlist?list=b"_s)) }) {
            QCOMPARE(cookieArguments(cookies, isYoutubeDl(resolver)), expected);
            const bool anyCookies = options.contains(u"--cookies-from-browser"_s) || options.contains(u"--cookies"_s);
            // Neither cookie flag may appear when the row expects none, which covers a browser
            // choice dropped for youtube-dl.
            QCOMPARE(anyCookies, !expected.isEmpty());
            if (!expected.isEmpty())
                QCOMPARE(options.mid(options.indexOf(expected.constFirst()), 2), expected);
        }
    }
}

void TestResolverCookies::shownLinesCarryNoCookies_data()
{
    QTest::addColumn<CookieSource>("cookies");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no cookies: as written") << CookieSource {} << u"ERROR: could not find x in /a/b"_s
                                            << u"ERROR: could not find x in /a/b"_s;
    QTest::newRow("file path")
        << cookiesFile << u"ERROR: '/home/ann/secret place/cookies.txt' does not look like a Netscape file"_s
        << u"ERROR: 'cookies.txt' does not look like a Netscape file"_s;
    QTest::newRow("browser profile folder")
        << firefox
        << u"[Cookies] Extracting cookies from: \"/home/ann/.mozilla/firefox/x.default/cookies.sqlite\"\nERROR: [youtube] a: Sign in to confirm you're not a bot"_s
        << u"ERROR: [youtube] a: Sign in to confirm you're not a bot"_s;
    QTest::newRow("store not found") << firefox
                                     << u"ERROR: could not find firefox cookies database in /home/ann/.mozilla"_s
                                     << QString();
}

void TestResolverCookies::shownLinesCarryNoCookies()
{
    QFETCH(CookieSource, cookies);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(withoutCookieDetails(line, cookies), shown);
}

QTEST_GUILESS_MAIN(TestResolverCookies)
#include "tst_resolvercookies.moc"
