#pragma once

#include "core/conversion/completionsound.h"

#include <QTimer>

#include <memory>

class QSoundEffect;

// The completion sound through the system's default audio output. Without an audio device
// nothing is played and finished() follows at once; a sound that never reports its end is
// given up after a while, so the end of a run never hangs on it.
class SoundNotice final : public CompletionSound {
    Q_OBJECT
public:
    explicit SoundNotice(QObject* parent = nullptr);
    ~SoundNotice() override;

    void play(const QString& wavPath) override;

private:
    void end();

    std::unique_ptr<QSoundEffect> m_effect;
    QTimer m_giveUp;
    bool m_playing = false;
};
