#pragma once

#include "core/resolve/resolvedmedia.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading what the resolver printed about video pages: plain functions over its output, as the
// media resolver hands them the lines it has read.

// The lines of output, trimmed, the empty ones dropped.
QList<QByteArray> nonEmptyLines(const QByteArray& output);

// One answer line of yt-dlp: {"url": ..., "http_headers": {...}, "original_url": ..., the music
// fields}. page gets the page it belongs to as the resolver names it. Only an http(s) address is
// usable (ok); a header whose name or value holds CR, LF or NUL is left out, since it would add
// headers or requests of the resolver's own.
ResolvedMedia readJsonAnswer(const QByteArray& line, QString& page);

// The answer of a resolver that prints the bare address (youtube-dl): exactly one line, an
// http(s) address.
ResolvedMedia readBareAnswer(const QList<QByteArray>& lines);

// The page of pending that an answer naming namedPage belongs to: the same address, or the same
// address once parsed (the resolver may write it in another form); empty when none is.
QString answeredPage(const QStringList& pending, const QString& namedPage);

// The last "ERROR:" line of errorLines that names the page's video (by its id, or, for an
// address in none of the video forms, by its last path part); empty when none does.
QString errorLineAbout(const QList<QByteArray>& errorLines, const QString& pageAddress);
