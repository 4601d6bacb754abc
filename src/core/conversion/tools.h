#pragma once

#include "core/platform/apppaths.h"

#include <QString>

// The two outside tools. Each is looked up beside the program first (a copy shipped with it),
// then on the search path; the result is the full path of the executable, or empty when there
// is none.

// yt-dlp or youtube-dl: program folder + "ytdl/", then yt-dlp, then youtube-dl on the path.
QString findResolver(const AppPaths& paths);

// ffmpeg: program folder + "ffmpeg/", then the path.
QString findTranscoder(const AppPaths& paths);
