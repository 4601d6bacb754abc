/*
 * Loads the chime plugin on the first play only, and turns each accepted play into exactly one
 * finished(), whether or not a sound was played.
 */
#include "ui/sound/soundnotice.h"

#include "core/platform/pluginloader.h"
#include "ui/sound/chimeplayer.h"

SoundNotice::SoundNotice(QStringList pluginFolders, QObject* parent)
    : CompletionSound(parent)
    , m_pluginFolders(std::move(pluginFolders))
{
}

SoundNotice::~SoundNotice() = default;

ChimePlayer* SoundNotice::player()
{
    // The load is tried once; if it failed, every later call returns null without trying again.
    if (m_pluginTried)
        return m_player.get();
    m_pluginTried = true;
    if (auto* factory
        = qobject_cast<ChimePlayerFactory*>(loadPlugin(QStringLiteral("quaverly_chime"), m_pluginFolders)))
        m_player = factory->createPlayer();
    return m_player.get();
}

void SoundNotice::play(const QString& wavPath)
{
    // A play that arrives while another is going is ignored and adds no second finished().
    if (m_playing)
        return;
    m_playing = true;
    if (ChimePlayer* chime = player()) {
        chime->play(wavPath, [this] { end(); });
        return;
    }
    // Queued, so finished() comes from the event loop after play returns, just as it does on the
    // plugin path.
    QMetaObject::invokeMethod(this, &SoundNotice::end, Qt::QueuedConnection);
}

void SoundNotice::end()
{
    // A second end for the same play emits nothing.
    if (!m_playing)
        return;
    m_playing = false;
    Q_EMIT finished();
}
