#pragma once

#include "core/platform/apppaths.h"

#include <QString>
#include <QStringList>

// The two outside tools. Each is looked up beside the program first (a copy shipped with it),
// then in the per-user tools folder (copies the program downloaded), then on the search path;
// the result is the full path of the executable, or empty when there is none.

// Every resolver found, in lookup order: program folder + "ytdl/" (yt-dlp, then youtube-dl),
// the tools folder's yt-dlp, then yt-dlp and youtube-dl on the path.
QStringList resolverCandidates(const AppPaths& paths);

// The resolver to run: of the candidates whose version is known (asked before, or recorded when
// the program installed it), the newest that can read YouTube today, so a copy updated into the
// tools folder takes over from an older one beside the program or on the path. When none is
// known to read YouTube, the first candidate.
QString findResolver(const AppPaths& paths);

// ffmpeg: program folder + "ffmpeg/", then the path.
QString findTranscoder(const AppPaths& paths);
