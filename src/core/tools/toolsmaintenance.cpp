/*
 * Runs automatic and requested updates of yt-dlp, then Deno, through two ToolInstallers, one
 * update at a time. m_busy is set when the yt-dlp installer starts and cleared only in report().
 * When yt-dlp ends installed or up to date, Deno is installed unless a qualifying runtime other
 * than the tools folder's own is found; one updateFinished then carries yt-dlp's result.
 */
#include "core/tools/toolsmaintenance.h"

#include "core/platform/apppaths.h"
#include "core/settings/usersettings.h"
#include "core/tools/resolverplan.h"
#include "core/tools/toollookup.h"
#include "core/tools/toolplacement.h"
#include "core/tools/toolreleases.h"
#include "core/tools/toolsfolder.h"
#include "core/tools/toolsfolderlock.h"
#include "core/tools/toolversion.h"
#include "core/tools/versionprobe.h"

ToolsMaintenance::ToolsMaintenance(
    QNetworkAccessManager& network, const AppPaths& paths, UserSettings& settings, QObject* parent)
    : ToolsUpkeep(parent)
    , m_toolsFolder(paths.toolsFolder())
    , m_programFolder(paths.programFolder())
    , m_settings(settings)
    , m_update(network, paths.toolsFolder(), ytDlpRelease())
    , m_deno(network, paths.toolsFolder(), denoRelease())
{
    // A placement killed between its two renames left the previous copy aside and none in place.
    // Undone only while no other program updates the tools: its placement may be half-way now.
    const ToolsFolderLock folder = ToolsFolderLock::take(m_toolsFolder);
    // When another program holds the lock or the folder cannot be written, nothing is restored; a
    // copy left aside waits for a later start.
    if (folder.outcome == ToolsFolderLock::Outcome::Taken) {
        for (const ToolInstaller* installer : { &m_update, &m_deno })
            restoreInterruptedPlacement(installer->release().installedPath(m_toolsFolder));
    }
    connect(&m_update, &ToolInstaller::finished, this, &ToolsMaintenance::resolverFinished);
    connect(&m_deno, &ToolInstaller::finished, this, &ToolsMaintenance::runtimeFinished);
    for (const ToolInstaller* installer : { &m_update, &m_deno })
        connect(installer, &ToolInstaller::progressChanged, this, &ToolsMaintenance::progressChanged);
}

ToolsMaintenance::~ToolsMaintenance() = default;

void ToolsMaintenance::updateNow()
{
    // Set even while an update runs, so that update's report goes out as asked by the user.
    m_askedByUser = true;
    if (!m_busy) {
        m_busy = true;
        m_update.start();
    }
}

void ToolsMaintenance::stop()
{
    m_update.stop();
    m_deno.stop();
}

void ToolsMaintenance::checkAtStart()
{
    if (!m_settings.keepToolsUpToDate() || m_busy)
        return;
    const ToolsRecord record = ToolsRecord::load(m_toolsFolder);
    // At most one automatic check a day: one noted under 24 hours (86400 s) ago ends here; no
    // valid time counts as never checked.
    if (record.lastCheck.isValid() && record.lastCheck.secsTo(QDateTime::currentDateTimeUtc()) < 24 * 3600)
        return;
    const QString resolver = findResolver(AppPaths(m_programFolder, {}, m_toolsFolder));
    if (resolver.isEmpty()) {
        startUpdate(false);
        return;
    }
    probeToolVersion(resolver, this, [this](const QString& output) {
        const QDate release = resolverReleaseDate(output);
        // An update starts when the probed version cannot read YouTube today or is stale.
        if (!resolverReadsYoutubeToday(release) || resolverIsStale(release, QDate::currentDate()))
            startUpdate(false);
    });
}

bool ToolsMaintenance::updateAfterFailure()
{
    if (!m_settings.keepToolsUpToDate() || m_busy)
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // At most one update per 30 minutes (1800 s); a refused call returns false and leaves
    // m_lastAfterFailure as it was.
    if (m_lastAfterFailure.isValid() && m_lastAfterFailure.secsTo(now) < 30 * 60)
        return false;
    m_lastAfterFailure = now;
    startUpdate(false);
    return true;
}

void ToolsMaintenance::startUpdate(bool askedByUser)
{
    if (m_busy)
        return;
    m_busy = true;
    m_askedByUser = askedByUser;
    m_update.start();
}

void ToolsMaintenance::resolverFinished(const ToolUpdateResult& result)
{
    const bool usable = result.outcome == ToolUpdateResult::Outcome::Installed
        || result.outcome == ToolUpdateResult::Outcome::UpToDate;
    if (!usable) {
        report(result);
        return;
    }
    // Today's yt-dlp needs a JavaScript runtime: one on the path that qualifies will do; else the
    // tools folder's Deno is installed or kept current.
    m_resolverResult = result;
    const QString ownDeno = m_deno.release().installedPath(m_toolsFolder);
    findJsRuntime(m_toolsFolder, this, [this, ownDeno](const JsRuntime& runtime) {
        if (!runtime.path.isEmpty() && runtime.path != ownDeno)
            report(m_resolverResult);
        else
            m_deno.start();
    });
}

void ToolsMaintenance::runtimeFinished(const ToolUpdateResult& result)
{
    ToolUpdateResult combined = m_resolverResult;
    // The outcome stays yt-dlp's; only a Deno failure shows, its detail replacing yt-dlp's, so an
    // installed yt-dlp with a failed Deno still reports Installed.
    if (result.outcome == ToolUpdateResult::Outcome::Failed)
        combined.detail = QStringLiteral("Deno: ") + result.detail;
    report(combined);
}

void ToolsMaintenance::report(const ToolUpdateResult& result)
{
    m_busy = false;
    // Read and cleared before the signal, so a slot starting a new update sets its own
    // askedByUser.
    const bool askedByUser = m_askedByUser;
    m_askedByUser = false;
    Q_EMIT updateFinished(result, askedByUser);
}
