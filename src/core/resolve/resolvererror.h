#pragma once

#include <QString>

class TextLookup;

// What a failed resolver run means, read from what it wrote on standard error.
enum class ResolverError {
    Other, // nothing recognised: the raw line explains it
    BotCheck, // "Sign in to confirm you're not a bot"
    Unavailable, // the video is unavailable, private or removed
    FormatUnavailable, // no format matches what was asked for
    JsRuntime, // no JavaScript runtime, or solving YouTube's challenge failed
    Forbidden, // HTTP 403
    RateLimited, // "This content isn't available, try again later", HTTP 429
    CookiesMissing, // the chosen browser's cookie store or the cookies.txt file is not there or unreadable
    CookiesLocked, // the browser holds its cookie database locked while it runs
    CookiesEncrypted, // the cookies could not be decrypted (DPAPI, app-bound encryption)
};

// Classifies the resolver's standard error (all of it: the cause is often in a warning before
// the final ERROR line). The most specific kind that matches: the cookie failures first (a
// resolver that could not read them then meets the bot check), then in the order above.
ResolverError classifyResolverError(const QString& standardError);

// Whether the failure usually means the resolver is out of date, so updating it and trying the
// row once more may help.
bool meansToolsOutOfDate(ResolverError error);

// The plain message for a failed row in the chosen language; empty for Other. The cookie
// failures name cookieSource, the cookies chosen in the settings ("Firefox", "cookies.txt").
QString resolverErrorMessage(ResolverError error, const TextLookup& texts, const QString& cookieSource = {});
// Whether the resolver's own line may be shown below the message: a line about reading the
// cookies names the browser profile's folder.
bool resolverLineMayBeShown(ResolverError error);
