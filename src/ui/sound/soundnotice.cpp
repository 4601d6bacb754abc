#include "ui/sound/soundnotice.h"

#include "ui/sound/chimeplayer.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

SoundNotice::SoundNotice(QStringList pluginFolders, QObject* parent)
    : CompletionSound(parent)
    , m_pluginFolders(std::move(pluginFolders))
{
}

SoundNotice::~SoundNotice() = default;

QStringList SoundNotice::programPluginFolders()
{
    // The installed plugin folder is known relative to the installed executable.
    const QString programFolder = QCoreApplication::applicationDirPath();
    return { programFolder,
        QDir::cleanPath(QDir(programFolder).absoluteFilePath(QStringLiteral(QUAVERLY_INSTALLED_PLUGIN_DIR))) };
}

ChimePlayer* SoundNotice::player()
{
    if (m_pluginTried)
        return m_player.get();
    m_pluginTried = true;
    for (const QString& folder : std::as_const(m_pluginFolders)) {
        // The loader adds the platform's prefix and suffix (libquaverly_chime.so, quaverly_chime.dll).
        QPluginLoader loader(QDir(folder).filePath(QStringLiteral("quaverly_chime")));
        if (auto* factory = qobject_cast<ChimePlayerFactory*>(loader.instance())) {
            m_player = factory->createPlayer();
            break;
        }
    }
    return m_player.get();
}

void SoundNotice::play(const QString& wavPath)
{
    if (m_playing)
        return;
    m_playing = true;
    if (ChimePlayer* chime = player()) {
        chime->play(wavPath, [this] { end(); });
        return;
    }
    QMetaObject::invokeMethod(this, &SoundNotice::end, Qt::QueuedConnection);
}

void SoundNotice::end()
{
    if (!m_playing)
        return;
    m_playing = false;
    Q_EMIT finished();
}
