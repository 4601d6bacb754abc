#pragma once

#include "core/music/trackinfo.h"

#include <QByteArray>
#include <QString>
#include <QtPlugin>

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
// players that read only that). The texts are written without NUL (which would cut them short)
// and without bidirectional controls, and in WMA at most 32,766 UTF-16 units each (what ASF's
// 16-bit lengths hold). Reads and rewrites the file on the calling thread: about the
// time of copying it once.
// The writing itself (TagLib) lives in a plugin loaded at the first call, so the program does not
// load the tag library at every start; a plugin that cannot be loaded fails every write.
TagWriteResult writeAudioTags(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg = {});

// What the plugin offers: writeAudioTags() without the loading.
class AudioTagWriter {
public:
    virtual ~AudioTagWriter() = default;
    virtual TagWriteResult write(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg) = 0;
};

#define AudioTagWriter_iid "com.orvenna.Quaverly.AudioTagWriter/1.0"
Q_DECLARE_INTERFACE(AudioTagWriter, AudioTagWriter_iid)
