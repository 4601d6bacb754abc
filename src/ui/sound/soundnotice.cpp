#include "ui/sound/soundnotice.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {
// Far longer than the chime; only a sound output that never reports the end waits this long.
constexpr int giveUpAfterMilliseconds = 20000;
} // namespace

SoundNotice::SoundNotice(QObject* parent)
    : CompletionSound(parent)
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpAfterMilliseconds);
    connect(&m_giveUp, &QTimer::timeout, this, &SoundNotice::end);
}

SoundNotice::~SoundNotice() = default;

void SoundNotice::play(const QString& wavPath)
{
    if (m_playing)
        return;
    m_playing = true;
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        // Without a device the effect would report itself playing for ever.
        QMetaObject::invokeMethod(this, &SoundNotice::end, Qt::QueuedConnection);
        return;
    }
    if (!m_effect) {
        // Made at the first sound, so a program that never plays one never opens the output.
        m_effect = std::make_unique<QSoundEffect>();
        connect(m_effect.get(), &QSoundEffect::statusChanged, this, [this] {
            if (m_effect->status() == QSoundEffect::Error)
                end();
        });
        connect(m_effect.get(), &QSoundEffect::playingChanged, this, [this] {
            if (!m_effect->isPlaying())
                end();
        });
    }
    m_giveUp.start();
    m_effect->setSource(QUrl::fromLocalFile(wavPath));
    m_effect->play();
}

void SoundNotice::end()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_giveUp.stop();
    if (m_effect)
        m_effect->stop();
    Q_EMIT finished();
}
