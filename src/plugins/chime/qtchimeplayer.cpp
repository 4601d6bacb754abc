#include "plugins/chime/qtchimeplayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {
// Far longer than the chime; only a sound output that never reports the end waits this long.
constexpr int giveUpAfterMilliseconds = 20000;
} // namespace

QtChimePlayer::QtChimePlayer()
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpAfterMilliseconds);
    connect(&m_giveUp, &QTimer::timeout, this, &QtChimePlayer::end);
}

QtChimePlayer::~QtChimePlayer() = default;

void QtChimePlayer::play(const QString& wavPath, std::function<void()> done)
{
    if (m_done)
        return;
    m_done = std::move(done);
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        // Without a device the effect would report itself playing for ever.
        QMetaObject::invokeMethod(this, &QtChimePlayer::end, Qt::QueuedConnection);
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

void QtChimePlayer::end()
{
    if (!m_done)
        return;
    m_giveUp.stop();
    if (m_effect)
        m_effect->stop();
    // Taken out first: the caller may play again from inside done.
    const std::function<void()> done = std::exchange(m_done, nullptr);
    done();
}

std::unique_ptr<ChimePlayer> QtChimePlayerFactory::createPlayer()
{
    return std::make_unique<QtChimePlayer>();
}
