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
