#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Real media for tests, made and checked by the ffmpeg tools installed on the machine.

// Writes a stereo sine tone of the given length to path with the given encoder options (the
// container follows the extension), e.g. makeToneClip(path, 3, {"-c:a", "aac"}) for an .m4a.
// True when ffmpeg succeeded.
bool makeToneClip(const QString& path, int seconds, const QStringList& encoderOptions = {});

// The first audio stream of a file as ffprobe describes it ("codec_name", "sample_rate",
// "channels", ...); empty when there is none or the file is no media.
QJsonObject probeAudioStream(const QString& path);

// The tags of a file as ffprobe reads them: the container's and the first audio stream's (Ogg
// keeps its Vorbis comments on the stream), keys in lower case; empty when there are none.
QJsonObject probeTags(const QString& path);
