#pragma once

#include "ui/mainwindow/mainwindowparts.h"

#include <QMainWindow>

class JobListPanel;
class LinkLabel;
class MainWindowState;
class OutputPanel;
class QAction;
class QToolButton;
class RunPanel;
struct AppServices;

// The main window: the menu bar, the banner with its links, and three panels that each do one
// job: the job list with its commands (JobListPanel), the run controls and progress (RunPanel)
// and the output folder and format (OutputPanel). The window builds the banner and the menus,
// lays the panels' controls out, sets the keyboard order across them and wires them to one
// another; what it is doing is held in its MainWindowState, which every panel follows.
//
// It knows no other window: what it wants of the dialogs it asks through its signals, which the
// program wires. The job list and the run engine it shows come built (MainWindowParts).
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppServices& services, const MainWindowParts& parts);
    ~MainWindow() override;

    // Progress of a YouTube tools update in bytes (maximum 0 when unknown), shown on the progress
    // bar while no conversion runs; done puts the bar back to empty.
    void showToolsProgress(qint64 received, qint64 total, bool done);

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
    QWidget* buildJobArea(QWidget* parent);
    void applyKeyboardOrder();
    void connectPanels(BatchRun& run);
    void connectMenuAndLinks();
    void exitProgram();

    MainWindowState* m_state;
    JobListPanel* m_jobList = nullptr;
    RunPanel* m_run = nullptr;
    OutputPanel* m_output = nullptr;
    LinkLabel* m_websiteLink = nullptr;
    QToolButton* m_socialBadge = nullptr;
    QAction* m_settingsAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_checkForUpdatesAction = nullptr;
    QAction* m_updateToolsAction = nullptr;
    QAction* m_socialPageAction = nullptr;
    QAction* m_websiteAction = nullptr;
};
