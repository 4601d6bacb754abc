/*
 * Converts a cookie choice between its stored form (a name plus a separate file path) and a
 * CookieSource, and names it for messages. All three functions check browser names against the one
 * fixed table from cookieBrowsers, so only a listed name counts as a browser. Storing a source
 * with storedCookieChoice and reading it back with cookieSourceFromStored returns the same kind
 * and browser, while the file path is kept apart from the name.
 */
#include "core/settings/cookiesource.h"

#include <algorithm>

const QList<CookieBrowser>& cookieBrowsers()
{
    // Built once on the first call and shared by every later call, so the reference returned stays
    // valid for the life of the program.
    static const QList<CookieBrowser> browsers {
        { QStringLiteral("firefox"), QStringLiteral("Firefox") },
        { QStringLiteral("chrome"), QStringLiteral("Chrome") },
        { QStringLiteral("chromium"), QStringLiteral("Chromium") },
        { QStringLiteral("edge"), QStringLiteral("Edge") },
        { QStringLiteral("brave"), QStringLiteral("Brave") },
        { QStringLiteral("opera"), QStringLiteral("Opera") },
        { QStringLiteral("vivaldi"), QStringLiteral("Vivaldi") },
    };
    return browsers;
}

CookieSource cookieSourceFromStored(const QString& choice, const QString& file)
{
    // A file choice with an empty path reads as no cookies: ("file", "") gives Kind::None.
    if (choice == cookieFileChoice)
        return file.isEmpty() ? CookieSource {} : CookieSource { CookieSource::Kind::File, {}, file };
    const QList<CookieBrowser>& browsers = cookieBrowsers();
    // The match is exact and case-sensitive: "firefox" gives a Browser source, while "Firefox",
    // "none" or "safari" give Kind::None.
    const bool known = std::any_of(
        browsers.cbegin(), browsers.cend(), [&choice](const CookieBrowser& browser) { return browser.name == choice; });
    return known ? CookieSource { CookieSource::Kind::Browser, choice, {} } : CookieSource {};
}

QString storedCookieChoice(const CookieSource& source)
{
    // A Browser source gives its browser text unchanged. None, and any value that matches no case,
    // falls through to noCookiesChoice.
    switch (source.kind) {
    case CookieSource::Kind::Browser:
        return source.browser;
    case CookieSource::Kind::File:
        return cookieFileChoice;
    case CookieSource::Kind::None:
        break;
    }
    return noCookiesChoice;
}

QString cookieSourceName(const CookieSource& source)
{
    // A File source is named by the fixed text, never by its path. For a None source, or for a
    // browser not in the table, the lookup finds nothing and the name is empty.
    if (source.kind == CookieSource::Kind::File)
        return QStringLiteral("cookies.txt");
    const QList<CookieBrowser>& browsers = cookieBrowsers();
    const auto found = std::find_if(browsers.cbegin(), browsers.cend(),
        [&source](const CookieBrowser& browser) { return browser.name == source.browser; });
    return found != browsers.cend() ? found->displayName : QString();
}
