#include "core/tools/toollookup.h"

#include "core/tools/toolreleases.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolversion.h"
#include "core/tools/versionprobe.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The first of names that is an executable file in folder (the system's executable suffixes,
// such as ".exe", are tried where they apply), else the first on the search path.
QString findTool(const QString& folder, const QStringList& names)
{
    for (const QString& name : names) {
        QString found = QStandardPaths::findExecutable(name, { folder });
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

void appendFound(QStringList& found, const QString& path)
{
    if (!path.isEmpty() && !found.contains(path))
        found.append(path);
}

// The resolver the tools folder holds: the unpacked build when it is there, else the single file.
QString installedResolver(const AppPaths& paths)
{
    const QString unpacked = ytDlpRelease().unpacked().programPath(paths.toolsFolder());
    if (QFileInfo(unpacked).isExecutable())
        return unpacked;
    return QStandardPaths::findExecutable(QStringLiteral("yt-dlp"), { paths.toolsFolder() });
}

// The release date of a resolver as far as it is known without running it.
QDate knownReleaseDate(const QString& path, const AppPaths& paths, const ToolsRecord& record)
{
    if (const std::optional<QString> version = rememberedToolVersion(path))
        return resolverReleaseDate(*version);
    if (QDir::cleanPath(path) == QDir::cleanPath(installedResolver(paths)))
        return resolverReleaseDate(record.tools.value(QStringLiteral("yt-dlp")).version);
    return {};
}

} // namespace

QStringList resolverCandidates(const AppPaths& paths)
{
    const QStringList names { QStringLiteral("yt-dlp"), QStringLiteral("youtube-dl") };
    QStringList found;
    for (const QString& name : names)
        appendFound(found, QStandardPaths::findExecutable(name, { paths.programFolder() + QStringLiteral("ytdl") }));
    appendFound(found, installedResolver(paths));
    for (const QString& name : names)
        appendFound(found, QStandardPaths::findExecutable(name));
    return found;
}

QString findResolver(const AppPaths& paths)
{
    const QStringList candidates = resolverCandidates(paths);
    const ToolsRecord record = ToolsRecord::load(paths.toolsFolder());
    QString newest;
    QDate newestDate;
    for (const QString& candidate : candidates) {
        const QDate date = knownReleaseDate(candidate, paths, record);
        if (resolverReadsYoutubeToday(date) && (!newestDate.isValid() || date > newestDate)) {
            newest = candidate;
            newestDate = date;
        }
    }
    if (!newest.isEmpty())
        return newest;
    return candidates.isEmpty() ? QString() : candidates.constFirst();
}

QString findTranscoder(const AppPaths& paths)
{
    return findTool(paths.programFolder() + QStringLiteral("ffmpeg"), { QStringLiteral("ffmpeg") });
}
