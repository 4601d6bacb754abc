#pragma once

#include "ui/sound/chimeplayer.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QSoundEffect;

// The chime through Qt Multimedia's sound effect on the default audio output. Without an audio
// device nothing is played and the end is reported at once; a sound that never reports its end
// is given up after a while, so the end of a run never hangs on it.
class QtChimePlayer final : public QObject, public ChimePlayer {
    Q_OBJECT
public:
    QtChimePlayer();
    ~QtChimePlayer() override;

    void play(const QString& wavPath, std::function<void()> done) override;

private:
    void end();

    std::unique_ptr<QSoundEffect> m_effect;
    QTimer m_giveUp;
    std::function<void()> m_done;
};

// The plugin's entry: makes players.
class QtChimePlayerFactory final : public QObject, public ChimePlayerFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ChimePlayerFactory_iid)
    Q_INTERFACES(ChimePlayerFactory)
public:
    std::unique_ptr<ChimePlayer> createPlayer() override;
};
