#pragma once

#include "core/services/appservices.h"

#include <QDialog>

class QLabel;

// The update notice: names a newly announced version and offers to open the download page.
class UpdateNoticeDialog final : public QDialog {
    Q_OBJECT
public:
    UpdateNoticeDialog(AppServices& services, QWidget* parent);

    // Shows the notice for the announced version, modal and centred over the main window (its
    // parent), unless it is already on screen.
    void showNotice(const QString& version);

private:
    void openDownloadPage();

    AppServices& m_services;
    QLabel* m_versionText = nullptr;
};
