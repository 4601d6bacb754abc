#pragma once

#include "core/settings/encodersettings.h"

#include <QString>
#include <QStringList>

// What the output file says about itself: the row's title and the video page's address, and for
// a video of a playlist the list's title as album and its place in the list as track number.
// Empty texts and a track of 0 are left out.
struct OutputTags {
    QString title;
    QString address;
    QString album;
    int track = 0;
};

// The output file's extension, without a dot, for a format index; empty outside the table.
QString outputExtension(int formatIndex);

// The transcoder's arguments, one list entry each (no quoting: the paths are single entries
// whatever characters they hold):
//   -i SOURCE -acodec ENCODER [-af volume=NdB] -ab BITRATEk -ar FREQUENCY -ac 2 -vn
//   [-metadata title=TITLE] [-metadata comment=ADDRESS] [-metadata album=ALBUM]
//   [-metadata track=TRACK] -y DESTINATION
// The volume filter is there only for a gain above 0. The tags go into every format that holds
// them (ID3 for MP3, ASF for WMA, Vorbis comments for OGG and FLAC, INFO for WAV); the transcoder
// leaves them out of raw streams (MP2, AC3, AAC) that have no place for them. An index outside
// its table leaves its option out, so the transcoder uses its own default for it. Both paths
// must be absolute: a path starting with "-" would be read as an option.
QStringList transcoderArguments(
    const EncoderSettings& settings, const QString& source, const QString& destination, const OutputTags& tags = {});

// The volume field's text as a gain: the text read as a whole number, or 0 when it is none
// (an empty field, say).
int volumeFromFieldText(const QString& text);
