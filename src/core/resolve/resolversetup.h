#pragma once

#include "core/settings/cookiesource.h"

#include <QString>

class AppPaths;

// What every run of the resolver is given, whether it asks for the media of video pages or lists
// a list: which resolver, where today's yt-dlp finds the program's own JavaScript runtime and
// keeps its cache, and whose cookies it may send to YouTube.
struct ResolverSetup {
    QString resolverPath {};
    QString toolsFolder {};
    QString cacheFolder {};
    CookieSource cookies {};
};

// The resolver the tool lookup finds now (the tools may have been updated since the last run),
// the per-user tools and cache folders, and the given cookies.
ResolverSetup installedResolverSetup(const AppPaths& paths, const CookieSource& cookies);
