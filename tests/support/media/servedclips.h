#pragma once

#include <QString>
#include <QUrl>

class FakeVideoService;

// Tone clips made by ffmpeg and served by the fake video service: a 3-second AAC clip, and a long
// mono WAV at 8 kHz that is quick to fetch but keeps ffmpeg busy for seconds.
struct ServedClips {
    QString shortClipPath;
    QUrl shortClip; // base + "short.m4a"
    QUrl longClip;  // base + "long.wav"
};

// Makes the clips in folder and routes them under base (an address ending in "/"). Empty
// addresses when ffmpeg failed.
ServedClips serveToneClips(FakeVideoService& service, const QString& folder, const QUrl& base, int longSeconds);
