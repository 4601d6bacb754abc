#pragma once

#include "core/settings/cookiesource.h"

#include <QString>
#include <QStringList>

// The resolver's options that hand it the user's cookies: "--cookies-from-browser NAME" or
// "--cookies FILE", nothing without a choice. youtube-dl reads no browser, only a file.
// Every run of the resolver that asks YouTube (conversions and listings) takes them from here;
// the page fetch behind "Paste URL" never sends cookies.
QStringList cookieArguments(const CookieSource& source, bool resolverIsYoutubeDl);

// The cookies are a secret: what the resolver wrote is shown (a row's tooltip, a listing's
// message) only after this has replaced the cookie file's path with "cookies.txt" and dropped
// every line about reading the browser's cookie store (it names the profile's folder).
QString withoutCookieDetails(const QString& resolverText, const CookieSource& source);

// The largest cookies file handed to the resolver. A browser's whole cookie jar exported is a few
// megabytes (50,000 cookies take some 7 MB); the resolver reads all of it at every run, at
// about ten times its size in memory, so a larger file would cost seconds and hundreds of
// megabytes per run and is not a cookies export anyway.
constexpr qint64 cookiesFileAtMost = qint64(16) * 1024 * 1024;

// The cookies one run of the resolver gets. The resolver saves its cookie jar back into the
// file it is given (dropping comments and marks, and racing any other run that does the same),
// so a cookies file is never given as it is: source names a private copy in folder, made now.
// A file that is missing, is not a regular file (a FIFO would stall the run), is larger than
// cookiesFileAtMost or cannot be read or copied is refused: refusal says why in plain words,
// naming the file "cookies.txt", never its path. Any other choice is given as it is.
struct RunCookies {
    CookieSource source;
    QString refusal;
};
RunCookies privateCookies(const CookieSource& user, const QString& folder);
