/*
 * Carries out the end-of-run steps and emits finished either at once or when the completion sound
 * ends.
 */
#include "app/runendactions.h"

#include "core/platform/apppaths.h"
#include "core/platform/completionsound.h"
#include "core/platform/power.h"
#include "core/settings/batchrunsettings.h"

#include <QFileInfo>

RunEndActions::RunEndActions(const BatchRunSettings& settings, PowerControl& power, const AppPaths& paths,
    CompletionSound& sound, QObject* parent)
    : RunEnding(parent)
    , m_settings(settings)
    , m_power(power)
    , m_paths(paths)
    , m_sound(&sound)
{
}

void RunEndActions::start()
{
    if (m_settings.powerOffWhenDone() && !m_sessionEnding)
        m_power.powerOff();
    const QString sound = m_paths.dataPath(QStringLiteral("sound/music-box-big-daddy.wav"));
    if (m_settings.playSoundWhenDone() && QFileInfo::exists(sound)) {
        // The single-shot connection passes on the sound's next finished once and then drops, so a
        // later sound cannot end this run again.
        connect(m_sound, &CompletionSound::finished, this, &RunEnding::finished, Qt::SingleShotConnection);
        m_sound->play(sound);
        return;
    }
    Q_EMIT finished();
}
