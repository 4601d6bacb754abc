#pragma once

#include "core/language/textlookup.h"
#include "core/platform/desktopnotifier.h"
#include "core/platform/power.h"
#include "core/services/appservices.h"
#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

// Records power-off requests instead of powering the machine off.
class RecordingPowerControl final : public PowerControl {
public:
    bool powerOff() override
    {
        ++requests;
        return true;
    }
    int requests = 0;
};

// Records desktop notices instead of showing them on the desktop.
class RecordingNotifier final : public DesktopNotifier {
public:
    void notify(const DesktopNotice& notice) override { notices.append(notice); }
    QList<DesktopNotice> notices;
};

// A private world for one test: HOME (and so the documents folder) and the configuration folder
// point into a temporary folder, the settings live in a file there, the program folder is an
// empty folder there, the per-user tools folder holds only a record of a check made just now,
// power-off is recorded, desktop notices are recorded, and HTTP requests no fake server answers
// fail on loopback. Nothing of the real user or of the network is touched.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString rootFolder() const;
    // The program folder, with a trailing separator; put tools, packs and sounds here.
    QString programFolder() const;
    QString settingsPath() const;
    // The per-user tools folder (downloaded yt-dlp), inside the private home folder.
    QString toolsFolder() const;

    SettingsStore& settings() { return *m_settings; }
    UserSettings& userSettings() { return *m_userSettings; }
    TextLookup& texts() { return m_texts; }
    RecordingPowerControl& power() { return m_power; }
    RecordingNotifier& notifier() { return m_notifier; }
    AppServices& services() { return *m_services; }

    // Problems the settings reported (an unreadable file, a value stored with another type).
    QStringList settingsProblems;

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome;
    QByteArray m_oldConfigHome;
    QByteArray m_oldDataHome;
    QByteArray m_oldHttpProxy;
    QByteArray m_oldNoProxy;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<UserSettings> m_userSettings;
    TextLookup m_texts;
    RecordingPowerControl m_power;
    QNetworkAccessManager m_network;
    RecordingNotifier m_notifier;
    std::unique_ptr<AppServices> m_services;
};
