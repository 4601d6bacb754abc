#pragma once

#include "core/services/appservices.h"

#include <memory>

class EncoderOptionsDialog;
class MainWindow;
class SettingsDialog;
class UpdateChecker;
class UpdateNoticeDialog;
struct UpdateAnswer;

// The program's windows and the update checker, created once at start and wired together: the
// main window asks for the dialogs and the update check through its signals; a language chosen
// in the settings dialog is applied to every window; a version the timed check finds is shown
// in the notice. The dialogs are children of the main window (hidden, not destroyed, when closed).
class AppWindows {
public:
    explicit AppWindows(AppServices& services);
    ~AppWindows();

    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    UpdateNoticeDialog* updateNoticeDialog() const { return m_updateNotice; }
    EncoderOptionsDialog* encoderOptionsDialog() const { return m_encoderOptions; }
    SettingsDialog* settingsDialog() const { return m_settings; }
    UpdateChecker& updateChecker() const { return *m_updateChecker; }

private:
    void wire();
    void applyLanguage();
    // Help > Check for updates: always answers, with the notice, a connection warning or a box
    // saying that this version is current.
    void checkForUpdatesNow();
    void showUpdateAnswer(const UpdateAnswer& answer);

    AppServices& m_services;
    std::unique_ptr<MainWindow> m_mainWindow;
    UpdateNoticeDialog* m_updateNotice = nullptr;
    EncoderOptionsDialog* m_encoderOptions = nullptr;
    SettingsDialog* m_settings = nullptr;
    std::unique_ptr<UpdateChecker> m_updateChecker;
};
