#pragma once

#include "core/conversion/trackinfo.h"

#include <QByteArray>
#include <QString>

// How writing the tags of one file ended.
enum class TagWriteOutcome {
    Written,
    // A format that carries no tags a player reads (MP2, AC3, raw AAC): left as it is.
    NothingToDo,
    // The file is missing or is not a file of the format its name says.
    CannotOpen,
    // The file can be read but not changed.
    NotWritable,
    // Writing the changed file failed (disk full, file gone meanwhile).
    CannotSave,
};

struct TagWriteResult {
    TagWriteOutcome outcome = TagWriteOutcome::Written;
    // For the failures: what went wrong, in a sentence naming the file.
    QString message;

    bool failed() const { return outcome != TagWriteOutcome::Written && outcome != TagWriteOutcome::NothingToDo; }
};

// Writes the track information, and the JPEG as the front cover when one is given, into the
// audio file at path, replacing the tags and pictures it had. The format follows the file's
// extension: MP3 (ID3v2.3, which every player reads, with an APIC picture), FLAC (Vorbis comment
// and a FLAC picture block), Ogg Vorbis (Vorbis comment with METADATA_BLOCK_PICTURE), WMA (ASF
// attributes and WM/Picture) and WAV (an ID3v2 chunk with the picture, and the RIFF INFO list for
// players that read only that). Reads and rewrites the file on the calling thread: about the
// time of copying it once.
TagWriteResult writeAudioTags(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg = {});
