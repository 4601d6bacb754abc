#include "environment/testenvironment.h"

#include "http/unreachableproxy.h"

#include "core/tools/toolsfolder.h"

#include <QDir>

TestEnvironment::TestEnvironment()
    : m_oldHome(qgetenv("HOME"))
    , m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
    , m_oldDataHome(qgetenv("XDG_DATA_HOME"))
    , m_oldHttpProxy(qgetenv("http_proxy"))
    , m_oldNoProxy(qgetenv("no_proxy"))
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("home/Documents"));
    root.mkpath(QStringLiteral("home/.config"));
    root.mkpath(QStringLiteral("program"));
    qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("home/.config")).toUtf8());
    // The per-user data folder (the conversion history) is the test's too, whatever the caller set.
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home/.local/share")).toUtf8());
    // Requests a test did not route to a fake server of its own (the windows' timed update check,
    // for one) stay on loopback and fail as they would without a network. Plain loopback servers
    // that tests (or the tools they start) address directly are still reached directly.
    if (qEnvironmentVariableIsEmpty("http_proxy") && !useUnreachableProxy())
        qFatal("no free loopback port for the unreachable proxy");
    // The tools were "checked just now", so windows made here do not start a tools update of
    // their own in the background; a test of that update removes the record.
    ToolsRecord checkedNow;
    checkedNow.lastCheck = QDateTime::currentDateTimeUtc();
    checkedNow.save(toolsFolder());
    m_settings
        = SettingsStore::openFile(settingsPath(), [this](const QString& problem) { settingsProblems.append(problem); });
    m_userSettings = std::make_unique<UserSettings>(
        *m_settings, [this](const QString& problem) { settingsProblems.append(problem); });
    m_services = std::make_unique<AppServices>(AppServices { *m_settings, *m_userSettings, m_texts,
        AppPaths(programFolder(), root.filePath(QStringLiteral("installed")), toolsFolder()), m_power, m_network,
        m_notifier });
}

TestEnvironment::~TestEnvironment()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    qputenv("http_proxy", m_oldHttpProxy);
    qputenv("no_proxy", m_oldNoProxy);
}

QString TestEnvironment::rootFolder() const
{
    return m_root.path() + u'/';
}

QString TestEnvironment::programFolder() const
{
    return rootFolder() + QStringLiteral("program/");
}

QString TestEnvironment::toolsFolder() const
{
    return rootFolder() + QStringLiteral("home/.local/share/Orvenna/Quaverly/tools/");
}

QString TestEnvironment::settingsPath() const
{
    return rootFolder() + QStringLiteral("home/.config/Orvenna/Quaverly.json");
}
