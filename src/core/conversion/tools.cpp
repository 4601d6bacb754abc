#include "core/conversion/tools.h"

#include <QStandardPaths>
#include <QStringList>

namespace {

// The first of names that is an executable file in folder (the system's executable suffixes,
// such as ".exe", are tried where they apply), else the first on the search path.
QString findTool(const QString& folder, const QStringList& names)
{
    for (const QString& name : names) {
        QString found = QStandardPaths::findExecutable(name, {folder});
        if (!found.isEmpty())
            return found;
    }
    for (const QString& name : names) {
        QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

QString findResolver(const AppPaths& paths)
{
    return findTool(paths.programFolder() + QStringLiteral("ytdl"), {QStringLiteral("yt-dlp"), QStringLiteral("youtube-dl")});
}

QString findTranscoder(const AppPaths& paths)
{
    return findTool(paths.programFolder() + QStringLiteral("ffmpeg"), {QStringLiteral("ffmpeg")});
}
