#pragma once

#include "app/appservices.h"

#include <QDialog>

class AppWindows;
class QLabel;
class QPushButton;
class QTimer;

// The update notice: names a newly announced version and offers to open the download page.
class TFrmUpdate2 final : public QDialog {
    Q_OBJECT
public:
    TFrmUpdate2(AppServices& services, AppWindows& windows, QWidget* parent);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    QTimer* Timer1 = nullptr;

private:
    AppServices& m_services;
    AppWindows& m_windows;
};
