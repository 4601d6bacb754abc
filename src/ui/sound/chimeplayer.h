#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QObject;

// Plays the completion chime. Lives in a plugin of its own (the only user of Qt Multimedia and
// the system's sound libraries), so that the program loads it when a chime is first due, not
// at every start.
class ChimePlayer {
public:
    virtual ~ChimePlayer() = default;
    // Starts playing the WAV file; done is called exactly once, from the event loop, when the
    // sound has ended or could not be played.
    virtual void play(const QString& wavPath, std::function<void()> done) = 0;
};

class ChimePlayerFactory {
public:
    virtual ~ChimePlayerFactory() = default;
    virtual std::unique_ptr<ChimePlayer> createPlayer() = 0;
};

#define ChimePlayerFactory_iid "com.orvenna.Quaverly.ChimePlayerFactory/1.0"
Q_DECLARE_INTERFACE(ChimePlayerFactory, ChimePlayerFactory_iid)
