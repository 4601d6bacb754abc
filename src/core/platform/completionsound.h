#pragma once

#include <QObject>
#include <QString>

// Plays the sound that tells the user a batch is done. The run ends only when the sound has, so
// the program does not quit in the middle of it. Tests substitute a recorder.
class CompletionSound : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts playing a WAV file. finished() follows exactly once, when the sound has ended or
    // could not be played (no audio device, an unreadable file): then silently.
    virtual void play(const QString& wavPath) = 0;

Q_SIGNALS:
    void finished();
};
