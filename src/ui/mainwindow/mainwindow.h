#pragma once

#include "core/services/appservices.h"
#include "core/network/httpgettext.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class AppWindows;
class BatchRun;
class BatchRunSettings;
class CompletionSound;
class JobListModel;
class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;

// The main window: banner, the five list and run buttons, the job list, the progress bar and the
// output folder and format controls, with the menu bar above.
class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    TForm1(AppServices& services, AppWindows& windows);
    ~TForm1() override;

    JobListModel& jobs() const;

    // Set by the Stop command and, through it, by Exit; set by closing the window. Both are
    // cleared when a batch run starts.
    bool StopRequested = false;
    bool CloseRequested = false;

    // The output folder that the next conversion uses, with a trailing separator.
    QString outputFolder() const;

    // Commands of this window.
    void Button3Click();
    void btnOpenFolderClick();
    void cbAudioCodecChange();
    void btnEncoderOptionsClick();
    void Settings1Click();
    void Exit1Click();
    void Label1Click();
    void Image2Click();
    void btnConvertClick();
    void btnStopClick();
    void Checkforupdates1Click();

    // The conversion behind Convert and Stop (tests set its seams).
    BatchRun& batchRun() const;

    // Job list commands.
    void btnAddFilesClick();
    void btnRemoveClick();
    void btnClearAllClick();

    // Bounds of the page fetch behind "Paste URL" (tests shorten the stall limit).
    HttpGetLimits pageFetchLimits;

Q_SIGNALS:
    // The user asked to close the window (not through Exit).
    void closeCommandReceived();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    QWidget* buildBanner();
    QWidget* buildButtonRow();
    QWidget* buildBottomPanel();
    void applyKeyboardOrder();
    void connectCommands();
    void FormCreate();
    void showDialogCentred(QWidget* dialog);
    void setUpConversion();
    void showRunButtons(bool running);
    void showProgress(qint64 value, qint64 maximum);
    void addFetchedJob(const QString& address, const QString& title);
    void showListWarning(const QString& key, const QString& defaultText);

    AppServices& m_services;
    AppWindows& m_windows;
    JobListModel* m_jobs;
    QNetworkAccessManager* m_network;
    QPointer<QFileDialog> m_folderPicker;
    bool m_exiting = false;
    // Declared in this order so the run goes before what it uses.
    std::unique_ptr<BatchRunSettings> m_runSettings;
    std::unique_ptr<CompletionSound> m_completionSound;
    std::unique_ptr<BatchRun> m_batchRun;

public:
    // Controls, named as the language packs and stored values know them.
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* Image2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* btnAddFiles = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnClearAll = nullptr;
    QPushButton* btnConvert = nullptr;
    QPushButton* btnStop = nullptr;
    QTreeView* Lv = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edOutputDir = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* btnOpenFolder = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cbAudioCodec = nullptr;
    QPushButton* btnEncoderOptions = nullptr;
    QMenu* Menu1 = nullptr;
    QAction* Settings1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Checkforupdates1 = nullptr;
    QAction* FollowusonFacebook1 = nullptr;
    QAction* Visitourwebsite1 = nullptr;
};
