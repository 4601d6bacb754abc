#pragma once

#include "core/platform/completionsound.h"

#include <QStringList>
#include <QTimer>

#include <functional>

// Notes the sounds a run asks for instead of playing them; each "plays" for playMilliseconds.
class RecordingSound final : public CompletionSound {
    Q_OBJECT
public:
    void play(const QString& wavPath) override
    {
        played.append(wavPath);
        if (onPlay)
            onPlay();
        QTimer::singleShot(playMilliseconds, this, [this] {
            ++ended;
            Q_EMIT finished();
        });
    }

    QStringList played;
    int ended = 0;
    int playMilliseconds = 0;
    // Called as the sound starts (to note what had happened by then).
    std::function<void()> onPlay;
};
