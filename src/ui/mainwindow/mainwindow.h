#pragma once

#include "core/network/httpgettext.h"
#include "core/services/appservices.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class BatchRun;
class CompletionSound;
class JobListModel;
class LinkLabel;
class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;
class TitleFetchQueue;

// The main window: banner, the five list and run buttons, the job list, the progress bar and the
// output folder and format controls, with the menu bar above. It knows no other window: what it
// wants of the dialogs it asks through its signals, which the program wires.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppServices& services);
    ~MainWindow() override;

    JobListModel& jobs() const;
    // The conversion behind Convert and Stop (tests set its seams).
    BatchRun& batchRun() const;
    // Bounds of the page fetch behind "Paste URL" (tests shorten the stall limit).
    void setPageFetchLimits(const HttpGetLimits& limits);

    // Progress of a YouTube tools update in bytes (maximum 0 when unknown), shown on the progress
    // bar while no conversion runs; done puts the bar back to empty.
    void showToolsProgress(qint64 received, qint64 total, bool done);

    // The output folder that the next conversion uses, with a trailing separator.
    QString outputFolder() const;

    // Set by the Stop command and, through it, by Exit; set by closing the window. Both are
    // cleared when a batch run starts.
    bool stopRequested() const { return m_stopRequested; }
    bool closeRequested() const { return m_closeRequested; }

    // The window's commands. "Paste URL" (and Ctrl+V over the list) takes every address in the
    // clipboard; a drop on the list does the same with the dropped links or text.
    void pasteAddress();
    void addAddresses(const QString& text);
    void removeSelectedJobs();
    void clearJobs();
    void chooseOutputFolder();
    void openOutputFolder();
    void startConversion();
    void stopConversion();
    void exitProgram();
    void openWebsite();
    void openSocialPage();
    void checkForUpdatesNow();

Q_SIGNALS:
    void settingsRequested();
    void encoderOptionsRequested();
    void updateCheckRequested();
    // "Update YouTube tools" in the Help menu.
    void toolsUpdateRequested();
    // The user asked to close the window (not through Exit).
    void closeCommandReceived();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    QWidget* buildBanner();
    QWidget* buildButtonRow();
    QWidget* buildJobView(QWidget* parent);
    QWidget* buildBottomPanel();
    void applyKeyboardOrder();
    void connectCommands();
    void restoreSettings();
    void setUpConversion();
    void showRunButtons(bool running);
    void showProgress(qint64 value, qint64 maximum);
    void addListShortcuts();
    void addFetchedJob(const QString& address, const std::optional<QString>& title);
    void finishAdding();
    void showListWarning(const QString& key, const QString& defaultText, const QString& details = {});
    void notifyRunEnded();

    AppServices& m_services;
    JobListModel* m_jobs;
    HttpGetLimits m_pageFetchLimits;
    TitleFetchQueue* m_titleFetches;
    // What the addresses being added have met so far, told once they are all done.
    struct AddingOutcome {
        bool several = false;
        QStringList refused;
        int unreachable = 0;
    } m_adding;
    QPointer<QFileDialog> m_folderPicker;
    bool m_exiting = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
    // Declared in this order so the run goes before what it uses.
    std::unique_ptr<CompletionSound> m_completionSound;
    std::unique_ptr<BatchRun> m_batchRun;

    LinkLabel* m_websiteLink = nullptr;
    QToolButton* m_socialBadge = nullptr;
    QPushButton* m_pasteButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_convertButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QTreeView* m_jobView = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLineEdit* m_outputFolderEdit = nullptr;
    QPushButton* m_chooseFolderButton = nullptr;
    QPushButton* m_openFolderButton = nullptr;
    QComboBox* m_formatList = nullptr;
    QPushButton* m_encoderOptionsButton = nullptr;
    QAction* m_settingsAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_checkForUpdatesAction = nullptr;
    QAction* m_updateToolsAction = nullptr;
    QAction* m_socialPageAction = nullptr;
    QAction* m_websiteAction = nullptr;
};
