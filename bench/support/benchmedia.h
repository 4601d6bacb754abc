#pragma once

#include <QString>
#include <QUrl>

// A stereo 44.1 kHz AAC tone of the given length in an .m4a file, made once with ffmpeg and kept
// in the build folder for later runs; empty when ffmpeg failed.
QString cachedToneClip(int seconds);

// The page address of video id on the video service: http://www.youtube.com/watch?v=ID
QString videoPageAddress(const QString& id);

// Installs the program's resolver in its program folder (ytdl/yt-dlp): a script that maps the
// video page address it is given to the media address mediaFolder + ID + ".m4a" and runs the
// real yt-dlp on that with the program's other arguments. False when it could not be written.
bool installResolverWrapper(const QString& programFolder, const QUrl& mediaFolder);

// The real yt-dlp on the search path; empty when there is none.
QString realYtDlp();
