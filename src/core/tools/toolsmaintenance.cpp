#include "core/tools/toolsmaintenance.h"

#include "core/conversion/tools.h"
#include "core/platform/apppaths.h"
#include "core/settings/usersettings.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolversion.h"
#include "core/tools/versionprobe.h"

ToolsMaintenance::ToolsMaintenance(const AppPaths& paths, UserSettings& settings, QObject* parent)
    : QObject(parent)
    , m_toolsFolder(paths.toolsFolder())
    , m_programFolder(paths.programFolder())
    , m_settings(settings)
    , m_update(m_network, paths.toolsFolder())
{
    connect(&m_update, &ResolverUpdate::finished, this, &ToolsMaintenance::finished);
}

ToolsMaintenance::~ToolsMaintenance() = default;

void ToolsMaintenance::updateNow()
{
    m_askedByUser = true;
    if (!m_update.isRunning())
        m_update.start();
}

void ToolsMaintenance::stop()
{
    m_update.stop();
}

void ToolsMaintenance::checkAtStart()
{
    if (!m_settings.keepToolsUpToDate() || m_update.isRunning())
        return;
    const ToolsRecord record = ToolsRecord::load(m_toolsFolder);
    if (record.lastCheck.isValid() && record.lastCheck.secsTo(QDateTime::currentDateTimeUtc()) < 24 * 3600)
        return;
    const QString resolver = findResolver(AppPaths(m_programFolder, {}, m_toolsFolder));
    if (resolver.isEmpty()) {
        startUpdate(false);
        return;
    }
    probeToolVersion(resolver, this, [this](const QString& output) {
        const QDate release = resolverReleaseDate(output);
        if (!resolverReadsYoutubeToday(release) || resolverIsStale(release, QDate::currentDate()))
            startUpdate(false);
    });
}

bool ToolsMaintenance::updateAfterFailure()
{
    if (!m_settings.keepToolsUpToDate() || m_update.isRunning())
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_lastAfterFailure.isValid() && m_lastAfterFailure.secsTo(now) < 30 * 60)
        return false;
    m_lastAfterFailure = now;
    startUpdate(false);
    return true;
}

void ToolsMaintenance::startUpdate(bool askedByUser)
{
    if (m_update.isRunning())
        return;
    m_askedByUser = askedByUser;
    m_update.start();
}

void ToolsMaintenance::finished(const ToolUpdateResult& result)
{
    const bool askedByUser = m_askedByUser;
    m_askedByUser = false;
    Q_EMIT updateFinished(result, askedByUser);
}
