#pragma once

#include "core/music/trackinfo.h"
#include "core/resolve/resolvererror.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the resolver said about a video page: the direct address of one stream with audio and
// the HTTP headers to fetch it with, or, when it failed, its last error line (to show the user).
struct ResolvedMedia {
    bool ok = false;
    QString address;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString errorLine;
    // What the failure means, from what the resolver wrote on standard error.
    ResolverError error = ResolverError::Other;
    // When the address may first be fetched (seconds since 1970, UTC); 0 when at once.
    qint64 availableAt = 0;
    // The music fields, when the resolver answered in JSON; a resolver that prints the address
    // alone says nothing of the music.
    std::optional<ResolverTrackFields> trackFields = std::nullopt;
    // No answer about this page at all: the run that had it broke down first (it crashed, printed
    // without end or ran out of time), so the failure may well be another page's.
    bool runBrokeDown = false;
};
