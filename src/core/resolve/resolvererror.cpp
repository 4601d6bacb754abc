/*
 * Maps a resolver's standard error to a ResolverError by trying a fixed, ordered table of
 * case-insensitive patterns, and turns each kind into the plain message shown for a failed row.
 * classifyResolverError returns the first rule that matches anywhere in the text, so the order of
 * the table decides, not where in the text a match falls. meansToolsOutOfDate and
 * resolverLineMayBeShown are plain tests on the same kinds. resolverErrorMessage looks each
 * message up in TextLookup by its key, passing the English wording along with it.
 */
#include "core/resolve/resolvererror.h"

#include "core/language/textlookup.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

QRegularExpression pattern(const char* text)
{
    // Every pattern is plain ASCII, so Latin-1 reads it unchanged; all of them ignore case.
    return QRegularExpression(QString::fromLatin1(text), QRegularExpression::CaseInsensitiveOption);
}

} // namespace

ResolverError classifyResolverError(const QString& standardError)
{
    // Most specific first: YouTube's rate limit reads like an unavailable video, and a missing
    // runtime shows up as "Requested format is not available" at the end.
    static const std::array<std::pair<ResolverError, QRegularExpression>, 9> rules { {
        { ResolverError::CookiesEncrypted,
            pattern("Failed to decrypt with DPAPI|app.bound encryption|cannot decrypt v\\d+ cookies") },
        { ResolverError::CookiesLocked, pattern("Could not copy \\w+ cookie database|database is locked") },
        { ResolverError::CookiesMissing,
            pattern("could not find \\w+ cookies database|unsupported browser specified for cookies|"
                    "does not look like a Netscape format cookies file|failed to load cookies") },
        { ResolverError::BotCheck, pattern("confirm you.{1,3}re not a bot|confirm you are not a bot") },
        { ResolverError::RateLimited,
            pattern("content isn.{1,3}t available, try again later|HTTP Error 429|Too Many Requests|rate[- ]limit") },
        { ResolverError::JsRuntime,
            pattern("JavaScript runtime|JS runtime|challenge solving failed|n challenge|nsig extraction failed|"
                    "signature solving failed|Signature extraction failed") },
        { ResolverError::Forbidden, pattern("HTTP Error 403|403: Forbidden|\\b403 Forbidden") },
        { ResolverError::FormatUnavailable, pattern("Requested format is not available|No video formats found") },
        { ResolverError::Unavailable,
            pattern("Video unavailable|Private video|video is private|has been removed|no longer available|"
                    "account associated with this video has been terminated|This video is not available") },
    } };
    // The whole text is searched, so a warning well above the final ERROR line can decide the
    // kind.
    for (const auto& [error, rule] : rules) {
        if (rule.match(standardError).hasMatch())
            return error;
    }
    // Also reached for empty input.
    return ResolverError::Other;
}

bool meansToolsOutOfDate(ResolverError error)
{
    // Only these three kinds lead to updating the tools and trying once more; every other kind,
    // Other included, gives false.
    return error == ResolverError::JsRuntime || error == ResolverError::Forbidden
        || error == ResolverError::FormatUnavailable;
}

QString resolverErrorMessage(ResolverError error, const TextLookup& texts, const QString& cookieSource)
{
    // Only the three cookie messages use cookieSource: each passes its text, which holds %S, and
    // the source to withPlaceholder. The other messages ignore it.
    switch (error) {
    case ResolverError::BotCheck:
        return texts.text(QStringLiteral("sErr1"),
            QStringLiteral("YouTube asks to confirm that this is not a bot. Sign in to YouTube in your browser "
                           "and choose your browser under Menu > Settings > Use cookies from."));
    case ResolverError::Unavailable:
        return texts.text(QStringLiteral("sErr2"), QStringLiteral("This video is unavailable, private or removed."));
    case ResolverError::FormatUnavailable:
        return texts.text(QStringLiteral("sErr3"), QStringLiteral("No audio format of this video can be downloaded."));
    case ResolverError::JsRuntime:
        return texts.text(QStringLiteral("sErr4"),
            QStringLiteral("YouTube's challenge could not be solved: a JavaScript runtime (Deno 2.3 or "
                           "newer) is missing or failed."));
    case ResolverError::Forbidden:
        return texts.text(QStringLiteral("sErr5"),
            QStringLiteral("YouTube refused the download (HTTP 403). Update the "
                           "YouTube tools and try again."));
    case ResolverError::RateLimited:
        return texts.text(QStringLiteral("sErr6"),
            QStringLiteral("YouTube limits requests from this network for now. Try again later."));
    case ResolverError::CookiesMissing:
        return withPlaceholder(texts.text(QStringLiteral("sCookies1"),
                                   QStringLiteral("The cookies of %S could not be found: the browser may not be "
                                                  "installed for this user, or the file is not a cookies.txt "
                                                  "export. Choose Firefox or a cookies.txt file under Menu > "
                                                  "Settings > Use cookies from.")),
            cookieSource);
    case ResolverError::CookiesLocked:
        return withPlaceholder(texts.text(QStringLiteral("sCookies2"),
                                   QStringLiteral("The cookies of %S are locked while the browser runs. Close "
                                                  "it and try again, or choose Firefox or a cookies.txt file "
                                                  "under Menu > Settings > Use cookies from.")),
            cookieSource);
    case ResolverError::CookiesEncrypted:
        return withPlaceholder(texts.text(QStringLiteral("sCookies3"),
                                   QStringLiteral("The cookies of %S could not be decrypted (Chromium browsers "
                                                  "on Windows lock them away). Choose Firefox or a cookies.txt "
                                                  "file under Menu > Settings > Use cookies from.")),
            cookieSource);
    case ResolverError::Other:
        break;
    }
    // Other, or a value outside the enum, gives an empty string, which callers can test for.
    return {};
}

bool resolverLineMayBeShown(ResolverError error)
{
    // True for every kind except the three cookie failures.
    return error != ResolverError::CookiesMissing && error != ResolverError::CookiesLocked
        && error != ResolverError::CookiesEncrypted;
}
