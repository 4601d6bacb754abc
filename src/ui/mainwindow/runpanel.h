#pragma once

#include "ui/mainwindow/mainwindowparts.h"

#include <QList>
#include <QObject>

class MainWindowState;
class QBoxLayout;
class QProgressBar;
class QPushButton;
class QWidget;
class RunTimeLabel;
struct AppServices;

// The run controls of the main window: "Convert" and "Stop" (Exit stops through it too), Retry
// of rows, the progress bar with the run's time beside it, and the desktop notice when a run
// ends unseen. A run's place in the window's state is set here, from the commands and from the
// run's end. The bar also shows a YouTube tools update between runs and the reading of a list.
// The window lays out the controls.
class RunPanel final : public QObject {
    Q_OBJECT
public:
    RunPanel(AppServices& services, const MainWindowParts& parts, MainWindowState& state, QWidget* window);

    // "Convert" and "Stop", for the row above the list.
    void placeButtons(QBoxLayout& row) const;
    // The progress bar and the time beside it, for the row under the list.
    void placeProgress(QBoxLayout& row) const;
    // The panel's controls in the window's keyboard order (the bar takes no focus).
    QList<QWidget*> keyboardOrder() const;

    // Stop, and Exit: a playlist being read is what it ends first, then the run.
    void stop();
    // The rows start again in their places (see BatchRun::retry): in a run of their own when
    // none is going on, joining the run otherwise.
    void retry(const QList<quint64>& jobIds);
    // Progress of a YouTube tools update in bytes (maximum 0 when unknown), shown while no
    // conversion runs; done puts the bar back to empty.
    void showToolsProgress(qint64 received, qint64 total, bool done);
    // A list being read: a bar that moves to and fro, with the text on it; then empty again.
    void showListReading(const QString& text);
    void endListReading();

private:
    void start();
    bool outputFolderIsUsable();
    void finishRun();
    void showState();
    void showProgress(qint64 value, qint64 maximum);
    // What the run says about its pace, written on the bar; empty: the bar alone.
    void showRunNotice(const QString& text);
    void notifyRunEnded();

    AppServices& m_services;
    JobListModel& m_jobs;
    ListIntake& m_lists;
    BatchRun& m_run;
    MainWindowState& m_state;
    QWidget* m_window;
    QPushButton* m_convertButton;
    QPushButton* m_stopButton;
    QProgressBar* m_progressBar;
    RunTimeLabel* m_timeLabel;
};
