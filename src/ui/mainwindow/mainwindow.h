#pragma once

#include "core/joblist/joblistmodel.h"
#include "core/joblist/listaddress.h"
#include "core/network/httpgettext.h"
#include "core/services/appservices.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class AddressIntake;
class BatchRun;
class JobListModel;
class JobRowMenu;
class ListIntake;
class MainWindowState;
struct ListQuestion;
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

// The main window: banner, the five list and run buttons, the job list, the progress bar and the
// output folder and format controls, with the menu bar above. It knows no other window: what it
// wants of the dialogs it asks through its signals, which the program wires.
//
// What it is doing (adding addresses, converting, unwinding a stopped run) is held in its
// MainWindowState, and showState() sets every control from it. Its files: mainwindow.cpp builds
// the window and connects each control to its command; the commands live in
// mainwindow_joblist.cpp (adding, removing, clearing rows), mainwindow_lists.cpp (reading a
// playlist or channel: its progress, the questions, Stop and Escape), mainwindow_convert.cpp (Convert,
// Stop, Exit, closing, what a run shows) and mainwindow_output.cpp (output folder, format,
// links). The commands change the state; they do not call one another across files.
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
    bool stopRequested() const;
    bool closeRequested() const;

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
    // The row menu's Retry: the rows start again in their places (see BatchRun::retry).
    void retryJobs(const QList<quint64>& jobIds);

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
    // mainwindow.cpp: the window and its wiring.
    void buildMenu();
    QWidget* buildBanner();
    QWidget* buildButtonRow();
    QWidget* buildJobView(QWidget* parent);
    QWidget* buildBottomPanel();
    void applyKeyboardOrder();
    void connectListCommands();
    void connectRunCommands();
    void connectOutputCommands();
    void showState();
    // mainwindow_joblist.cpp
    void addIntakeRow(const QString& address, const QString& title);
    void addIntakeRows(QVector<JobListModel::Job> jobs);
    void finishAdding(const QStringList& warnings);
    // mainwindow_lists.cpp
    void connectListReading();
    void showListReading(ListKind kind, int videosSoFar);
    void endListReading();
    void askAboutList(const ListQuestion& question);
    // mainwindow_convert.cpp
    void setUpConversion();
    void finishRun();
    void showProgress(qint64 value, qint64 maximum);
    // What the run says about its pace, written on the progress bar; empty: the bar alone.
    void showRunNotice(const QString& text);
    void notifyRunEnded();
    bool outputFolderIsUsable();
    // mainwindow_rows.cpp: the menu on the rows, opening a row's file.
    void connectRowCommands();
    void showRowMenu(const QPoint& position);
    void openRowFile(const QModelIndex& index);
    // mainwindow_output.cpp
    void restoreSettings();
    void storeChosenFolder(const QString& folder);

    AppServices& m_services;
    MainWindowState* m_state;
    JobListModel* m_jobs;
    AddressIntake* m_intake;
    ListIntake* m_lists;
    QPointer<QFileDialog> m_folderPicker;
    bool m_exiting = false;
    // Declared in this order so the run goes before what it uses.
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
    JobRowMenu* m_rowMenu = nullptr;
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
