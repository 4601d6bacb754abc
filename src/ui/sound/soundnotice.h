#pragma once

#include "core/platform/completionsound.h"

#include <QStringList>

#include <memory>

class ChimePlayer;

// The completion sound through the system's default audio output, played by the chime plugin,
// which is loaded at the first sound. Without the plugin or an audio device nothing is played
// and finished() follows at once.
class SoundNotice final : public CompletionSound {
    Q_OBJECT
public:
    // pluginFolders: where to look for the chime plugin, in order.
    explicit SoundNotice(QStringList pluginFolders, QObject* parent = nullptr);
    ~SoundNotice() override;

    void play(const QString& wavPath) override;

private:
    ChimePlayer* player();
    void end();

    QStringList m_pluginFolders;
    std::unique_ptr<ChimePlayer> m_player;
    bool m_pluginTried = false;
    bool m_playing = false;
};
