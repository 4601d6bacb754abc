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
};

// Classifies the resolver's standard error (all of it: the cause is often in a warning before
// the final ERROR line). The first matching kind in the order above, most specific first.
ResolverError classifyResolverError(const QString& standardError);

// Whether the failure usually means the resolver is out of date, so updating it and trying the
// row once more may help.
bool meansToolsOutOfDate(ResolverError error);

// The plain message for a failed row in the chosen language; empty for Other.
QString resolverErrorMessage(ResolverError error, const TextLookup& texts);
