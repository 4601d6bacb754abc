/*
 * Feeds sample resolver output to classifyResolverError and checks two things: the failure kind it
 * picks, and whether meansToolsOutOfDate treats that kind as a sign of outdated tools. A second
 * test checks that resolverErrorMessage gives each known kind its own non-empty text and gives
 * nothing for Other. It also checks that cookie failures keep their raw lines hidden.
 */
#include "core/language/textlookup.h"
#include "core/resolve/resolvererror.h"

#include <QTest>

// Lets the enum sit in a QTest data column and come back through QFETCH.
Q_DECLARE_METATYPE(ResolverError)

// What the resolver writes when it fails, read as the failure it means.
class TestResolverError : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifies_data();
    void classifies();
    void everyKnownFailureHasAPlainMessage();
};

void TestResolverError::classifies_data()
{
    QTest::addColumn<QString>("standardError");
    QTest::addColumn<ResolverError>("error");
    QTest::addColumn<bool>("outOfDate");
    using E = ResolverError;
    QTest::newRow("bot check")
        << u"ERROR: [youtube] abc: Sign in to confirm you’re not a bot. Use --cookies-from-browser"_qs << E::BotCheck
        << false;
    // A typographic apostrophe and a plain one must both be read as the bot check.
    QTest::newRow("bot check, plain quote")
        << u"ERROR: [youtube] abc: Sign in to confirm you're not a bot."_qs << E::BotCheck << false;
    // This message also says "Video unavailable", yet it must classify as RateLimited, not
    // Unavailable.
    QTest::newRow("rate limit reads like unavailable")
        << u"ERROR: [youtube] abc: Video unavailable. This content isn't available, try again later."_qs
        << E::RateLimited << false;
    QTest::newRow("429") << u"ERROR: unable to download video data: HTTP Error 429: Too Many Requests"_qs
                         << E::RateLimited << false;
    // When the warning about a missing JavaScript runtime is present, it outweighs the later
    // format error, which alone would give FormatUnavailable.
    QTest::newRow("runtime missing, then no format") << u"WARNING: [youtube] No supported JavaScript runtime could be "
                                                        u"found.\nERROR: [youtube] abc: Requested format "
                                                        "is not available. Use --list-formats"_qs
                                                     << E::JsRuntime << true;
    QTest::newRow("challenge failed")
        << u"WARNING: [youtube] abc: n challenge solving failed: Some formats may be missing"_qs << E::JsRuntime
        << true;
    // The rows mark only JsRuntime, Forbidden and FormatUnavailable as signs of outdated tools;
    // every other kind gives false.
    QTest::newRow("403") << u"ERROR: unable to download video data: HTTP Error 403: Forbidden"_qs << E::Forbidden
                         << true;
    QTest::newRow("format") << u"ERROR: [youtube] abc: Requested format is not available."_qs << E::FormatUnavailable
                            << true;
    QTest::newRow("unavailable") << u"ERROR: [youtube] abc: Video unavailable"_qs << E::Unavailable << false;
    QTest::newRow("private") << u"ERROR: [youtube] abc: Private video. Sign in if you've been granted access"_qs
                             << E::Unavailable << false;
    QTest::newRow("removed") << u"ERROR: [youtube] abc: This video has been removed by the uploader"_qs
                             << E::Unavailable << false;
    // A browser store that is not found and a file not in cookies.txt format both count as
    // CookiesMissing.
    QTest::newRow("browser not installed")
        << u"ERROR: could not find chrome cookies database in \"/home/a/.config/google-chrome\""_qs << E::CookiesMissing
        << false;
    QTest::newRow("not a cookies.txt") << u"ERROR: 'c.txt' does not look like a Netscape format cookies file"_qs
                                       << E::CookiesMissing << false;
    // A locked browser cookie database is its own kind, CookiesLocked.
    QTest::newRow("chrome locked") << u"ERROR: Could not copy Chrome cookie database. See  https://github.com/yt-dlp/"
                                      u"yt-dlp/issues/7271  for more info"_qs
                                   << E::CookiesLocked << false;
    // A decryption failure outweighs the bot check that follows it in the same output.
    QTest::newRow("DPAPI, then the bot check") << u"ERROR: Failed to decrypt with DPAPI\nERROR: [youtube] abc: Sign "
                                                  u"in to confirm you're not a bot."_qs
                                               << E::CookiesEncrypted << false;
    QTest::newRow("something else") << u"ERROR: [generic] Unable to download webpage: timed out"_qs << E::Other
                                    << false;
    // Empty output falls back to Other.
    QTest::newRow("nothing") << QString() << E::Other << false;
}

void TestResolverError::classifies()
{
    QFETCH(QString, standardError);
    QFETCH(ResolverError, error);
    QFETCH(bool, outOfDate);
    QCOMPARE(classifyResolverError(standardError), error);
    QCOMPARE(meansToolsOutOfDate(error), outOfDate);
}

void TestResolverError::everyKnownFailureHasAPlainMessage()
{
    const TextLookup texts;
    QStringList seen;
    // Nine kinds, every one but Other; each must give a non-empty message that no earlier kind in
    // the loop produced.
    for (ResolverError error : { ResolverError::BotCheck, ResolverError::Unavailable, ResolverError::FormatUnavailable,
             ResolverError::JsRuntime, ResolverError::Forbidden, ResolverError::RateLimited,
             ResolverError::CookiesMissing, ResolverError::CookiesLocked, ResolverError::CookiesEncrypted }) {
        const QString message = resolverErrorMessage(error, texts, u"Edge"_qs);
        QVERIFY(!message.isEmpty());
        // On failure the repeated text is printed, showing which message came twice.
        QVERIFY2(!seen.contains(message), qPrintable(message));
        seen.append(message);
    }
    // Other has no plain message; this call passes no browser name.
    QCOMPARE(resolverErrorMessage(ResolverError::Other, texts), QString());
    // The cookie failures say whose cookies, and what to choose instead; their own lines name the
    // profile's folder and are not shown.
    for (ResolverError error :
        { ResolverError::CookiesMissing, ResolverError::CookiesLocked, ResolverError::CookiesEncrypted }) {
        const QString message = resolverErrorMessage(error, texts, u"Edge"_qs);
        QVERIFY2(message.contains(u"cookies of Edge"_qs), qPrintable(message));
        QVERIFY2(message.contains(u"Firefox or a cookies.txt file"_qs), qPrintable(message));
        QVERIFY(!resolverLineMayBeShown(error));
    }
    // Not every kind is withheld: the bot check's own line may be shown.
    QVERIFY(resolverLineMayBeShown(ResolverError::BotCheck));
}

QTEST_GUILESS_MAIN(TestResolverError)
#include "tst_resolvererror.moc"
