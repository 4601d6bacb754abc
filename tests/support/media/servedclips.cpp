/*
 * Makes both tone clips with ffmpeg in folder, then routes each on the service at an address
 * resolved against base; a failed ffmpeg run returns an empty ServedClips and adds no route.
 */
#include "media/servedclips.h"

#include "http/fakevideoservice.h"
#include "media/mediaclips.h"

ServedClips serveToneClips(FakeVideoService& service, const QString& folder, const QUrl& base, int longSeconds)
{
    ServedClips clips;
    clips.shortClipPath = folder + QStringLiteral("/short.m4a");
    const QString longPath = folder + QStringLiteral("/long.wav");
    if (!makeToneClip(clips.shortClipPath, 3, {QStringLiteral("-c:a"), QStringLiteral("aac")})
        || !makeToneClip(longPath, longSeconds, {QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-ac"), QStringLiteral("1")}))
        return {};
    clips.shortClip = base.resolved(QUrl(QStringLiteral("short.m4a")));
    clips.longClip = base.resolved(QUrl(QStringLiteral("long.wav")));
    service.addRoute(clips.shortClip, FakeRoute::file(clips.shortClipPath));
    service.addRoute(clips.longClip, FakeRoute::file(longPath));
    return clips;
}
