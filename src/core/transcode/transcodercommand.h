#pragma once

#include "core/settings/encodersettings.h"

#include <QString>
#include <QStringList>

// The output file's extension, without a dot, for a format index; empty outside the table.
QString outputExtension(int formatIndex);

// The transcoder's arguments, one list entry each (no quoting: the paths are single entries
// whatever characters they hold):
//   -i SOURCE -acodec ENCODER [-af FILTER] -ab BITRATEk -ar FREQUENCY -ac 2 -vn -y DESTINATION
// The filter is the loudness filter when one is given, else the volume filter for a gain above 0.
// While the loudness is normalised the volume increase is never applied, not even without a
// loudness filter (a silent input has no loudness to bring anywhere). The transcoder only
// encodes: the tags are written afterwards (see audiotags.h). An index outside its table leaves its option out, so the
// transcoder uses its own default for it; with the loudness filter, which works at 192 kHz, the
// rate is then 48 kHz. Both paths must be absolute: a path starting with "-" would be read as an
// option.
QStringList transcoderArguments(const EncoderSettings& settings, const QString& source, const QString& destination,
    const QString& loudnessFilter = {});

// The volume field's text as a gain: the text read as a whole number, or 0 when it is none
// (an empty field, say).
int volumeFromFieldText(const QString& text);
