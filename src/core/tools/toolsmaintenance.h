#pragma once

#include "core/tools/toolinstaller.h"
#include "core/tools/toolsupkeep.h"
#include "core/tools/toolupdateresult.h"

#include <QDateTime>

class QNetworkAccessManager;

class AppPaths;
class UserSettings;

// Keeps the program's own yt-dlp current, never making anyone wait: on request (the menu
// command, whatever the setting says); at start, when the resolver in use is missing, cannot
// read YouTube or is stale and the last check was more than 24 hours ago; and after a
// conversion failed because the tools are out of date, at most every 30 minutes. The automatic
// part runs only while "Keep the YouTube tools up to date" is on. After yt-dlp, Deno is installed
// or updated in the tools folder when no other qualifying JavaScript runtime is found. Made at
// start, it first puts back a copy that a placement killed half-way left aside.
class ToolsMaintenance final : public ToolsUpkeep {
    Q_OBJECT
public:
    ToolsMaintenance(
        QNetworkAccessManager& network, const AppPaths& paths, UserSettings& settings, QObject* parent = nullptr);
    ~ToolsMaintenance() override;

    // The menu command: updates now; updateFinished(…, true) follows. While an automatic update
    // runs, its end is reported as the answer.
    void updateNow();
    // The check at start (asynchronous).
    void checkAtStart();
    // At most every 30 minutes, never while an update runs.
    bool updateAfterFailure() override;
    bool isUpdating() const override { return m_busy; }
    // Ends an update in flight (the program is closing).
    void stop();

Q_SIGNALS:
    // Bytes of the file being downloaded (total 0 when unknown).
    void progressChanged(qint64 received, qint64 total);

private:
    void startUpdate(bool askedByUser);
    void resolverFinished(const ToolUpdateResult& result);
    void runtimeFinished(const ToolUpdateResult& result);
    void report(const ToolUpdateResult& result);

    QString m_toolsFolder;
    QString m_programFolder;
    UserSettings& m_settings;
    ToolInstaller m_update;
    ToolInstaller m_deno;
    ToolUpdateResult m_resolverResult;
    bool m_busy = false;
    bool m_askedByUser = false;
    QDateTime m_lastAfterFailure;
};
