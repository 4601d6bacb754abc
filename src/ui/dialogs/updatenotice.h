#pragma once

#include "core/services/appservices.h"

#include <QDateTime>
#include <QDialog>

#include <chrono>
#include <functional>

class AppWindows;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTimer;

// The update notice: names a newly announced version and offers to open the download page.
// It also owns the version query and the timed check, which runs once, six seconds after the
// window is made, and at most once a day.
class TFrmUpdate2 final : public QDialog {
    Q_OBJECT
public:
    TFrmUpdate2(AppServices& services, AppWindows& windows, QWidget* parent);

    // Asks the update server which version it announces and hands the answer to done, later,
    // from the event loop (see UpdateCheck for the answers). Several queries may run at once;
    // each gets its own answer.
    void CheckForUpdates(std::function<void(const QString&)> done);

    // Shows the notice for the announced version, modal and centred over the main window,
    // unless it is already on screen.
    void ShowNotice(const QString& version);

    void Timer1Timer();
    void btnYesClick();
    void btnNoClick();

    // Tests: a shorter wait for the server, and a clock of their own.
    void setCheckTimeLimit(std::chrono::milliseconds limit) { m_checkTimeLimit = limit; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void timedCheckAnswered(const QString& result);
    void storeCheckTime();

    AppServices& m_services;
    AppWindows& m_windows;
    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_checkTimeLimit;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
};
