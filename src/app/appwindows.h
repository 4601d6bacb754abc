#pragma once

#include "core/services/appservices.h"

#include <memory>

class AddressIntake;
class BatchRun;
class CompletionSound;
class EncoderOptionsDialog;
class JobListModel;
class ListIntake;
class MainWindow;
class RunEndActions;
class SettingsDialog;
class TerminationRequests;
class ToolsMaintenance;
class UpdateChecker;
class UpdateNoticeDialog;
struct ToolUpdateResult;
struct UpdateAnswer;

// The program's windows, the update checker and the upkeep of the YouTube tools, wired together,
// with what the main window shows and drives built before it: the job list, the intake of
// addresses and lists, and the run engine with its completion sound. The main window asks for
// the dialogs, the update check and the tools update through its signals; a language chosen in
// the settings dialog is applied to every window; a version the timed check finds is shown in
// the notice; the tools are checked in the background once the main window exists. The dialogs
// are built when first needed, which keeps them out of the start-up, as children of the main
// window (hidden, not destroyed, when closed).
class AppWindows {
public:
    explicit AppWindows(AppServices& services);
    ~AppWindows();

    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    // What the main window shows and drives (tests fill the list and set the run's seams).
    JobListModel& jobs() const { return *m_jobs; }
    AddressIntake& addressIntake() const { return *m_addressIntake; }
    BatchRun& batchRun() const { return *m_batchRun; }
    // Each dialog, built on first use.
    UpdateNoticeDialog* updateNoticeDialog();
    EncoderOptionsDialog* encoderOptionsDialog();
    SettingsDialog* settingsDialog();
    UpdateChecker& updateChecker() const { return *m_updateChecker; }
    ToolsMaintenance& toolsMaintenance() const { return *m_toolsMaintenance; }
    // What follows the end of a run: the power-off and the completion sound.
    RunEndActions& runEndActions() const { return *m_runEndActions; }
    // Asked to end by the system (kill, Ctrl+C, logout): the windows close as the close box
    // closes them, so a run stops its tools and removes what it made; but no run powers the
    // computer off any more, so a logout cannot turn into a shutdown.
    void followTerminationRequests(const TerminationRequests& requests);

private:
    // The dialog, built with the current language if it does not exist yet.
    template <typename Dialog> Dialog* built(Dialog*& dialog);
    void wire();
    void applyLanguage();
    // Help > Check for updates: always answers, with the notice, a connection warning or a box
    // saying that this version is current.
    void checkForUpdatesNow();
    void showUpdateAnswer(const UpdateAnswer& answer);
    // Help > Update YouTube tools: answers with the version installed, "up to date" or why not.
    void showToolsUpdateAnswer(const ToolUpdateResult& result, bool askedByUser);

    AppServices& m_services;
    // Declared so that each goes before what it refers to: the window, then the run, then what
    // ends a run, the list and the tools upkeep.
    std::unique_ptr<ToolsMaintenance> m_toolsMaintenance;
    std::unique_ptr<JobListModel> m_jobs;
    std::unique_ptr<ListIntake> m_listIntake;
    std::unique_ptr<AddressIntake> m_addressIntake;
    std::unique_ptr<CompletionSound> m_completionSound;
    std::unique_ptr<RunEndActions> m_runEndActions;
    std::unique_ptr<BatchRun> m_batchRun;
    std::unique_ptr<MainWindow> m_mainWindow;
    UpdateNoticeDialog* m_updateNotice = nullptr;
    EncoderOptionsDialog* m_encoderOptions = nullptr;
    SettingsDialog* m_settings = nullptr;
    std::unique_ptr<UpdateChecker> m_updateChecker;
};
