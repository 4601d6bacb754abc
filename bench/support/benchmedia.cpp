#include "benchmedia.h"

#include "toolprocess.h"
#include "tools/toolscripts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString cachedToneClip(int seconds)
{
    const QString folder = QStringLiteral(QUAVERLY_BINARY_DIR "/bench-media/");
    const QString path = folder + QStringLiteral("tone-%1s.m4a").arg(seconds);
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    // Made under another name first, so an interrupted run leaves no short clip behind.
    const QString partPath = folder + QStringLiteral("tone-%1s.part.m4a").arg(seconds);
    const ToolOutcome made
        = runTool({ QStringLiteral("ffmpeg"),
                      { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-ac"),
                          QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-c:a"),
                          QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-y"),
                          partPath } },
            600000);
    if (!made.ok || !QFile::rename(partPath, path)) {
        QFile::remove(partPath);
        return {};
    }
    return path;
}

QString videoPageAddress(const QString& id)
{
    return QStringLiteral("http://www.youtube.com/watch?v=") + id;
}

bool installResolverWrapper(const QString& programFolder, const QUrl& mediaFolder)
{
    const QString ytDlp = realYtDlp();
    if (ytDlp.isEmpty())
        return false;
    // The page addresses come after "--"; each becomes its clip's address, and the answers name
    // the page again, as yt-dlp does for the page it was given. The options are passed on as
    // they are.
    const QByteArray body = "media=" + shellQuoted(mediaFolder.toString())
        + "\n"
          "options=yes; rename=\n"
          "for argument; do\n"
          "  [ -n \"$options\" ] && { set -- \"$@\" \"$argument\"; [ \"$argument\" = -- ] && options=; shift; "
          "continue; }\n"
          "  clip=\"$media${argument##*v=}.m4a\"\n"
          "  rename=\"$rename -e "
          "s|\\\"original_url\\\":[[:space:]]*\\\"$clip\\\"|\\\"original_url\\\":\\\"$argument\\\"|\"\n"
          "  set -- \"$@\" \"$clip\"; shift\n"
          "done\n"
          "set -f\n"
        + shellQuoted(ytDlp) + " \"$@\" | sed $rename\n";
    return !installToolScript(programFolder + QStringLiteral("ytdl/yt-dlp"), body).isEmpty();
}

QString realYtDlp()
{
    return QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
}
