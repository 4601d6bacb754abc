#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Real media for tests, made and checked by the ffmpeg tools installed on the machine.

// Runs one of ffmpeg's tools to its end (a minute at most) and returns what it printed on the
// given channel; succeeded tells whether it ended with code 0.
QByteArray runMediaTool(const QString& program, const QStringList& arguments, bool* succeeded,
    QProcess::ProcessChannel channel = QProcess::StandardOutput);

// Writes one frame of ffmpeg's test pattern at the given size to path (the format follows the
// extension: .png, .jpg, .webp). True when ffmpeg succeeded.
bool makePicture(const QString& path, int width, int height);

// The first picture stream of a file as ffprobe describes it ("codec_name", "width", "height",
// "disposition"...): a picture file's own, or the cover attached to an audio file.
QJsonObject probePictureStream(const QString& path);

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
