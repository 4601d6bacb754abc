#pragma once

#include "core/settings/cookiesource.h"
#include "core/tools/toolversion.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// A JavaScript runtime today's yt-dlp can use to answer YouTube's challenges.
struct JsRuntime {
    JsRuntimeKind kind = JsRuntimeKind::Deno;
    QString path; // empty: none qualifies
};

// How to run one resolver: its release date (invalid for youtube-dl or an unknown version) and,
// for today's yt-dlp, the runtime it may use.
struct ResolverPlan {
    QString resolverPath;
    QDate release;
    JsRuntime runtime;
    bool isModern() const { return resolverReadsYoutubeToday(release); }
};

// Finds the first qualifying JavaScript runtime without blocking: the tools folder's deno, else
// deno (2.3 or newer), node (22 or newer) or qjs (2023-12-09 or newer) on the path, each asked
// for its version. done gets an empty path when none qualifies; it is not called once context
// is gone.
void findJsRuntime(const QString& toolsFolder, QObject* context, std::function<void(const JsRuntime&)> done);

// Asks the resolver for its version (remembered per file) and, for today's yt-dlp, finds a
// runtime; done gets the plan. Not called once context is gone.
void planResolver(const QString& resolverPath, const QString& toolsFolder, QObject* context,
    std::function<void(const ResolverPlan&)> done);

// The resolver's arguments for page addresses. youtube-dl (named so) takes one page and prints
// the address alone. yt-dlp takes many pages in one run and prints, for each, the chosen
// stream's address, headers, the page it belongs to and the video's music fields (track, artist,
// album, dates, channel, thumbnails: see trackinfo.h) as one JSON line, going on past a page
// that fails; older yt-dlp gets only options it knows. yt-dlp from 2025.11.12 on also ignores
// configuration files and its own updater, uses our cache folder and UTF-8, the qualifying
// runtime alone, chooses only plain HTTP files (no DASH or HLS pieces) and prints available_at
// too. Each gets the user's cookies (see cookieArguments). The page addresses come last, after
// "--", so that none can be read as an option.
QStringList resolverPlanArguments(const ResolverPlan& plan, const QString& cacheFolder, const CookieSource& cookies,
    const QStringList& pageAddresses);
// Whether the resolver is youtube-dl (named so), which knows fewer options than yt-dlp.
bool isYoutubeDl(const QString& resolverPath);
// How many pages one run of this resolver may be given.
int pagesPerResolverRun(const QString& resolverPath);
